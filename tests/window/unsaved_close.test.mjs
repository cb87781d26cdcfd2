// Closing while the disk is full and "Changes are not being saved" shows:
// the stop keeps the changes in a small file in the data folder, and the
// next start puts them back and says so.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a close while changes are not being saved', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  test('a stop signal with the disk full keeps the changes, and the next start puts them back', async (t) => {
    const home = fx.home();
    if (!(await fx.tmpfs(home.env.XDG_DATA_HOME, 'size=16m,mode=0700', t))) return;
    const env = h.appEnv(fx.display, home);
    const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
    let before;
    {
      const driver = await fx.driver(env);
      const session = await fx.session(driver, h.automationBinary);
      await session.waitForUi();
      const pids = driver.browserPids();
      await h.waitFor('the store on disk', () => existsSync(h.storePath(home)));
      await session.script("document.querySelectorAll('.tab-btn')[1].click();");
      await h.waitFor('the ROOM tab', () => session.script("return document.querySelectorAll('.goal-btn').length === 2;"));
      before = JSON.parse(await session.script("return localStorage.getItem('quillby-care');"));
      const full = h.fillDisk(join(home.env.XDG_DATA_HOME, 'fill'));
      fx.cleanup(() => full.remove());
      // Two goals higher, chosen while the disk is full.
      await session.script("document.querySelectorAll('.goal-btn')[1].click();");
      await session.script("document.querySelectorAll('.goal-btn')[1].click();");
      await h.waitFor(
        'the line that says why',
        async () =>
          (await session.script("const w = document.querySelector('.save-warning'); return w ? w.textContent : '';")) ===
          'Changes are not being saved: the disk is full.',
        { timeoutMs: 30000 },
      );
      // WebKit's processes too, whose storage process holds the store until
      // it has gone: the next start would find the store in use.
      const all = [...pids, ...pids.flatMap((pid) => h.childrenOf(pid).map((child) => child.pid))];
      for (const pid of pids) process.kill(pid, 'SIGTERM');
      await h.waitFor('the program to exit', () => all.every((pid) => !h.isRunning(pid)), { timeoutMs: 30000 });
      assert.match(driver.log(), /the changes that were not saved are kept in/);
      assert.ok(existsSync(join(dataFolder, 'unsaved-records.json')), 'the changes are in a file of their own');
      await full.remove();
      await driver.stop();
    }

    const driver = await fx.driver(env);
    const session = await fx.session(driver, h.automationBinary);
    await session.waitForUi();
    const care = JSON.parse(await session.script("return localStorage.getItem('quillby-care');"));
    assert.equal(care.dailyGoal, before.dailyGoal + 2);
    await session.pressKey('3');
    const line = await h.waitFor('the records line', async () =>
      (await session.script("const l = document.querySelector('.records-line'); return l ? l.textContent : '';")) || null);
    assert.equal(line, 'The changes Quillby could not save when it last closed were put back.');
    assert.ok(!existsSync(join(dataFolder, 'unsaved-records.json')), 'the file is set aside once they are back');
    await session.delete();
  });
});
