// A start that Quillby must refuse says why in the "Quillby cannot start"
// dialog as well as on standard error, opens no window with the page, and
// ends with 101 once the dialog is closed. Without a session bus, the lock
// file is what keeps a second instance off the same records, so a lock that
// cannot be made refuses the start too.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a start that must be refused', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  // An empty read-only file system on a folder; false where mounting is not
  // allowed.
  const readOnlyFolder = (folder, t) => fx.tmpfs(folder, 'ro,size=1m', t);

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
      const home = fx.home();
      if (!(await c.prepare(home.env.XDG_DATA_HOME, t))) return;
      const env = h.appEnv(fx.display, home);
      const { child, stderr } = h.spawnCapturing(h.shippedBinary, [], { env });
      try {
        const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: child.pid });
        assert.match(stderr(), c.stderr);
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
