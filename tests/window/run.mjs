// Runs the window tests, every file in turn, on one display started here
// and shared through QUILLBY_TEST_DISPLAY; exits with the test runner's
// status. Arguments go to the runner; without a file, it runs the folder.
//   node tests/window/run.mjs [--files=shared|alone] [node --test arguments...]
// A file that measures real time (a tick rate) says so in a line starting
// with `// Runs alone:`. `make test` runs those with --files=alone while
// nothing else runs, and the others with --files=shared beside other steps.
// The shared files run three at a time, each on a display of its own (the
// harness starts one for a file when none is shared): they mostly wait on
// the program and its windows, using about half a core two at a time, and
// their wall time was the longest path of `make test`. With
// --files=, the files start largest first.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startDisplay } from './window_harness.mjs';

const folder = dirname(fileURLToPath(import.meta.url));
let args = process.argv.slice(2);
const choice = args.find((arg) => arg.startsWith('--files='))?.slice('--files='.length);
args = args.filter((arg) => !arg.startsWith('--files='));
if (!args.some((arg) => !arg.startsWith('-'))) {
  if (choice) {
    const alone = (file) => /^\/\/ Runs alone:/m.test(readFileSync(join(folder, file), 'utf8'));
    // The largest files first: size goes roughly with running time, and a
    // long file started last would run on by itself at the end (the status
    // icon's took 85 s of the shared files' 270, started after 150 s).
    const size = (file) => statSync(join(folder, file)).size;
    const files = readdirSync(folder)
      .filter((file) => file.endsWith('.test.mjs'))
      .filter((file) => alone(file) === (choice === 'alone'))
      .sort((a, b) => size(b) - size(a) || a.localeCompare(b));
    if (!files.length) {
      console.log(`no window test files to run with --files=${choice}`);
      process.exit(0);
    }
    args.push(...files.map((file) => join(folder, file)));
  } else {
    args.push(folder);
  }
}
// The files chosen above start in the order given, which `node --test`
// would sort by name: through the runner's API, with its TAP output.
async function runInOrder(files, concurrency) {
  const { run } = await import('node:test');
  const { tap } = await import('node:test/reporters');
  let failed = false;
  const stream = run({ files, concurrency });
  // A failing test marked todo is a known fault, which node's own runner
  // does not count as a failure either.
  stream.on('test:fail', (event) => {
    if (event.todo === undefined || event.todo === false) failed = true;
  });
  const output = stream.compose(tap);
  output.pipe(process.stdout);
  await new Promise((resolveEnd, reject) => {
    output.on('end', resolveEnd);
    output.on('error', reject);
  });
  return failed ? 1 : 0;
}

const together = choice === 'shared' ? 3 : 1;
const display = together === 1 ? await startDisplay() : null;
let status;
try {
  const env = { ...process.env };
  if (display) env.QUILLBY_TEST_DISPLAY = display.display;
  else delete env.QUILLBY_TEST_DISPLAY;
  if (choice && args.every((arg) => arg.startsWith(folder))) {
    // The runner's processes take this process's environment.
    if (display) process.env.QUILLBY_TEST_DISPLAY = display.display;
    else delete process.env.QUILLBY_TEST_DISPLAY;
    status = await runInOrder(args, together);
  } else {
    const runner = spawn(process.execPath, ['--test', `--test-concurrency=${together}`, ...args], { stdio: 'inherit', env });
    status = await new Promise((resolveStatus) => runner.on('exit', (code, signal) => resolveStatus(code ?? (signal ? 1 : 0))));
  }
} finally {
  await display?.stop();
}
process.exit(status);
