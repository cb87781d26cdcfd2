// What the window tests of the stored records share: whole runs of the
// automation build on one home, the files of the store and its copies, and
// the day as the records name it.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

// Ends a driver's session and waits until the program it started is gone:
// its end is what puts the page's writes on the disk. `pids` are the
// program's processes, taken while it runs.
export async function endSession(driver, session, pids = driver.browserPids()) {
  await session.delete();
  await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
}

// One run of the program in a driver of its own: `work` gets the session
// once the page shows, and what it returns is returned once the program has
// ended.
export async function runProgram(env, work) {
  const driver = await h.Driver.start(env);
  try {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const pids = driver.browserPids();
    const result = await work(session);
    await endSession(driver, session, pids);
    return result;
  } finally {
    await driver.stop();
  }
}

// Every file of the store and of its copies with its bytes, by its path
// under the data folder.
export function storeFiles(dataFolder) {
  const files = {};
  for (const sub of ['localstorage', 'store-copies']) {
    const folder = join(dataFolder, sub);
    if (!existsSync(folder)) continue;
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isFile()) files[join(sub, name)] = readFileSync(path).toString('base64');
    }
  }
  return files;
}

// A day as the records name it (YYYY-MM-DD, local time).
export function dayKey(d = new Date()) {
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

// Today as the page in the program names it.
export function pageToday(session) {
  return session.script(
    "const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;",
  );
}
