// Writes that the storage process fails to put on disk during a run (a full
// disk, another program holding the store): the page's own writes succeed
// in memory, so only the shell can see it. The screen says that changes are
// not being saved and why, and once the cause is gone the change is stored.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('writes the storage process fails during a run', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  const cases = [
    {
      name: 'a full disk',
      line: 'Changes are not being saved: the disk is full.',
      async prepare(home, t) {
        return fx.tmpfs(home.env.XDG_DATA_HOME, 'size=16m,mode=0700', t);
      },
      async cause(home) {
        return h.fillDisk(join(home.env.XDG_DATA_HOME, 'fill'));
      },
    },
    {
      name: 'another program holding the write lock',
      line: "Changes are not being saved: another program is using Quillby's records.",
      prepare: async () => true,
      // The store's write lock, as a second program writing to it would
      // hold it. (One in exclusive locking mode cannot take the store while
      // WebKit has it open.)
      async cause(home) {
        const holder = await h.holdStoreLock(h.storePath(home), {
          connect: 'isolation_level=None, timeout=10',
          take: ['BEGIN IMMEDIATE'],
          onRelease: ['ROLLBACK'],
        });
        return { remove: () => holder.release() };
      },
    },
  ];

  for (const c of cases) {
    test(`${c.name}: said on screen, and the change stored once the cause is gone`, async (t) => {
      const home = fx.home();
      if (!(await c.prepare(home, t))) return;
      const env = h.appEnv(fx.display, home);
      const driver = await h.Driver.start(env);
      let cause;
      try {
        const session = await driver.newSession(h.automationBinary);
        await session.waitForUi();
        const pids = driver.browserPids();
        const warning = () =>
          session.script("const w = document.querySelector('.save-warning'); return w ? w.textContent : '';");
        // The start's own writes on disk first.
        await h.waitFor('the store on disk', () => existsSync(h.storePath(home)));
        await session.script("document.querySelectorAll('.tab-btn')[1].click();");
        await h.waitFor('the ROOM tab', () => session.script("return document.querySelectorAll('.goal-btn').length === 2;"));
        const before = JSON.parse(await session.script("return localStorage.getItem('quillby-care');"));
        cause = await c.cause(home);
        // A daily goal one higher, chosen while the cause lasts.
        await session.script("document.querySelectorAll('.goal-btn')[1].click();");
        await h.waitFor('the line that says why', async () => (await warning()) === c.line, { timeoutMs: 30000 });
        const role = await session.script("return document.querySelector('.save-warning').getAttribute('role');");
        assert.equal(role, 'alert');
        await cause.remove();
        cause = undefined;
        await h.waitFor('the line to go', async () => (await warning()) === '', { timeoutMs: 30000 });
        await session.delete();
        await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
        const stored = JSON.parse(await h.storedEntry(h.storePath(home), 'quillby-care'));
        assert.equal(stored.dailyGoal, before.dailyGoal + 1);
      } finally {
        await cause?.remove();
        await driver.stop();
      }
    });
  }
});
