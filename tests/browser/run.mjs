// Runs every browser test file of this folder (*.test.mjs, found when it
// runs) in this one process, so that they share one Chromium instead of each
// starting its own. Each file's top-level hooks still start and stop what
// the file needs.
//   node --test tests/browser/run.mjs
import { readdirSync } from 'node:fs';

const folder = new URL('./', import.meta.url);
for (const file of readdirSync(folder).filter((name) => name.endsWith('.test.mjs')).sort()) {
  await import(new URL(file, folder));
}
