// Runs the window tests, every file in turn, on one display started here
// and shared through QUILLBY_TEST_DISPLAY; exits with the test runner's
// status. Arguments go to the runner; without a file, it runs the folder.
//   node tests/window/run.mjs [node --test arguments...]
import { spawn } from 'node:child_process';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startDisplay } from './window_harness.mjs';

const args = process.argv.slice(2);
if (!args.some((arg) => !arg.startsWith('-'))) args.push(dirname(fileURLToPath(import.meta.url)));
const display = await startDisplay();
let status;
try {
  const runner = spawn(process.execPath, ['--test', '--test-concurrency=1', ...args], {
    stdio: 'inherit',
    env: { ...process.env, QUILLBY_TEST_DISPLAY: display.display },
  });
  status = await new Promise((resolveStatus) => runner.on('exit', (code, signal) => resolveStatus(code ?? (signal ? 1 : 0))));
} finally {
  await display.stop();
}
process.exit(status);
