// A start that could not open the stored records must not load the page,
// which would take them for none and have WebKit delete them: the program
// says why, ends with 101 and leaves every file as it was, and once the
// cause is gone the records are back.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { runProgram, storeFiles } from './store_runs.mjs';

const skip = h.skipReason();

describe('records the store engine cannot open', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  const cases = [
    {
      name: 'disk filled before start',
      message: /the disk is full/,
      async prepare(home, t) {
        return fx.tmpfs(home.env.XDG_DATA_HOME, 'size=8m,mode=0700', t);
      },
      async cause(home) {
        return h.fillDisk(join(home.env.XDG_DATA_HOME, 'fill'));
      },
    },
    {
      name: 'exclusive lock held',
      message: /another program is using Quillby's records/,
      prepare: async () => true,
      async cause(home) {
        // Exclusive until its input closes.
        const holder = await h.holdStoreLock(h.storePath(home), {
          take: ['PRAGMA locking_mode=EXCLUSIVE', 'BEGIN EXCLUSIVE'],
        });
        return { remove: () => holder.release() };
      },
    },
  ];

  for (const c of cases) {
    test(`${c.name}: the start says why, ends with 101, and the records are kept`, async (t) => {
      const home = fx.home();
      if (!(await c.prepare(home, t))) return;
      const env = h.appEnv(fx.display, home);
      const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
      const stats = { streak: 2, best: 7, totalSessions: 31 };
      await runProgram(env, (session) => h.storeEntries(session, home, { 'quillby-stats': JSON.stringify(stats) }));
      assert.ok(existsSync(h.storePath(home)), 'the records are stored');
      const cause = await c.cause(home);
      // Taken with the cause in place: a lock holder's own connection may
      // already have opened the store's journal.
      const before = storeFiles(dataFolder);
      h.requireProgram(h.shippedBinary);
      const { child: app, stderr } = h.spawnCapturing(h.shippedBinary, [], { env });
      let after;
      try {
        const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: app.pid });
        assert.match(stderr(), c.message);
        assert.ok(stderr().includes(dataFolder), `the report names the folder: ${stderr()}`);
        const pages = await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(app.pid), '--name', '^Quillby$'], env);
        assert.equal(pages.stdout.trim(), '', 'no window with the page opened');
        await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
        await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
        assert.deepEqual(await h.exitOf(app), { code: 101, signal: null });
        // Taken while the cause is still there: a lock holder that lets go
        // closes its connection, and SQLite then folds the journal into the
        // store on its own.
        after = storeFiles(dataFolder);
      } finally {
        await h.stopProcess(app, 'SIGKILL');
        await cause.remove();
      }
      assert.deepEqual(after, before, 'every file is as it was');

      const shown = await runProgram(env, async (session) => {
        await h.waitFor('the stored stats on screen', async () => {
          const shown = await session.script("return document.querySelector('.stats-row').innerText;");
          if (!shown.includes('31')) throw new Error(`the stats read ${JSON.stringify(shown)}`);
          return true;
        });
        return session.script("return localStorage.getItem('quillby-stats');");
      });
      assert.deepEqual(JSON.parse(shown), stats);
    });
  }
});
