// Without a session bus, the lock file is what keeps a second instance off
// the same records; a lock that cannot be made refuses the start.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('an instance lock that cannot be made', { skip: skip ?? false, timeout: 120000 }, () => {
  let display;
  const homes = [];

  before(async () => {
    display = await h.startDisplay();
  });

  after(async () => {
    await display?.stop();
    for (const home of homes) home.remove();
  });

  test('fails the start with 101, says why and opens no window', async () => {
    h.requireProgram(h.shippedBinary);
    const home = h.makeHome();
    homes.push(home);
    // A folder where the lock file belongs cannot be opened as the lock,
    // whoever runs the program.
    const lock = join(home.env.XDG_DATA_HOME, 'quillby', 'instance.lock');
    mkdirSync(lock, { recursive: true });
    const env = h.appEnv(display, home);
    const child = spawn(h.shippedBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    assert.deepEqual(await h.exitOf(child), { code: 101, signal: null });
    assert.match(stderr, /^Failed to setup app: unable to open the lock file .*instance\.lock/m);
    const windows = await h.run('xdotool', ['search', '--all', '--pid', String(child.pid), '--name', 'Quillby'], env);
    assert.equal(windows.stdout.trim(), '');
  });
});
