// A start that Quillby must refuse says why in the "Quillby cannot start"
// dialog as well as on standard error, opens no window with the page, and
// ends with 101 once the dialog is closed. Without a session bus, the lock
// file is what keeps a second instance off the same records, so a lock that
// cannot be made refuses the start too.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a start that must be refused', { skip: skip ?? false, timeout: 180000 }, () => {
  let display;
  const homes = [];
  const mounts = [];

  before(async () => {
    display = await h.startDisplay();
  });

  after(async () => {
    for (const mount of mounts) await h.run('umount', ['-l', mount]);
    await display?.stop();
    for (const home of homes) home.remove();
  });

  // Mounts an empty read-only file system on a folder; false where mounting
  // is not allowed.
  async function readOnlyFolder(folder, t) {
    mkdirSync(folder, { recursive: true });
    const mounted = await h.run('mount', ['-t', 'tmpfs', '-o', 'ro,size=1m', 'tmpfs', folder]);
    if (mounted.code !== 0) {
      t.skip(`mounting a tmpfs is not allowed here: ${mounted.stderr.trim()}`);
      return false;
    }
    mounts.push(folder);
    return true;
  }

  const cases = [
    {
      name: 'a folder where the lock file belongs',
      async prepare(data) {
        // It cannot be opened as the lock, whoever runs the program.
        mkdirSync(join(data, 'quillby', 'instance.lock'), { recursive: true });
        return true;
      },
      stderr: /^Failed to setup app: unable to open the lock file .*instance\.lock/m,
    },
    {
      name: 'a read-only data folder',
      prepare: (data, t) => readOnlyFolder(join(data, 'quillby'), t),
      stderr: /^Failed to setup app: unable to open the lock file .*instance\.lock.*: Read-only file system$/m,
    },
    {
      name: 'a read-only records folder',
      prepare: (data, t) => readOnlyFolder(join(data, 'quillby', 'localstorage'), t),
      stderr: /Quillby cannot open its records in .*: Quillby's records cannot be written/,
    },
  ];

  for (const c of cases) {
    test(`${c.name}: the dialog says why, no page opens, and the status is 101`, async (t) => {
      h.requireProgram(h.shippedBinary);
      const home = h.makeHome();
      homes.push(home);
      if (!(await c.prepare(home.env.XDG_DATA_HOME, t))) return;
      const env = h.appEnv(display, home);
      const child = spawn(h.shippedBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      child.stderr.on('data', (chunk) => {
        stderr += chunk;
      });
      try {
        const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: child.pid });
        assert.match(stderr, c.stderr);
        const pages = await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(child.pid), '--name', '^Quillby$'], env);
        assert.equal(pages.stdout.trim(), '', 'no window with the page opened');
        await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
        await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
        assert.deepEqual(await h.exitOf(child), { code: 101, signal: null });
      } finally {
        await h.stopProcess(child, 'SIGKILL');
      }
    });
  }
});
