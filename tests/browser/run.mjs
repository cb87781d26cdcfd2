// Runs every browser test file of this folder (*.test.mjs, found when it
// runs) in this one process, so that they share one Chromium instead of each
// starting its own. Each file's top-level hooks still start and stop what
// the file needs.
//   [QUILLBY_BROWSER_SHARE=K/N] node --test tests/browser/run.mjs
// With QUILLBY_BROWSER_SHARE, only the K-th of N shares of the files (in
// name order, dealt out one at a time), so that N processes can run them
// side by side: the tests mostly wait on the page.
import { readdirSync } from 'node:fs';

const share = /^(\d+)\/(\d+)$/.exec(process.env.QUILLBY_BROWSER_SHARE ?? '1/1');
if (!share || Number(share[1]) < 1 || Number(share[1]) > Number(share[2])) {
  throw new Error(`QUILLBY_BROWSER_SHARE is K/N with 1 <= K <= N, not ${process.env.QUILLBY_BROWSER_SHARE}`);
}
const [index, count] = [Number(share[1]) - 1, Number(share[2])];
const folder = new URL('./', import.meta.url);
const files = readdirSync(folder).filter((name) => name.endsWith('.test.mjs')).sort();
for (const file of files.filter((_, i) => i % count === index)) {
  await import(new URL(file, folder));
}
