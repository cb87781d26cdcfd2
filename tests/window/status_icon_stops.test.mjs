// The status icon's program without a watcher or a bus, where nothing fails
// and nothing is printed, and its ways out: Quit from the item's menu and
// the stop signals during a focus. Split from status_icon.test.mjs, so that
// the two run side by side.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';
import { itemOf, recordLauncherEntry, statusHelpers } from './status_notifier.mjs';

const skip = h.skipReason();

describe('status icon: without a watcher, and the ways out', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();
  const { appEnv, openApp, busWithWatcher, registered, screen } = statusHelpers(fx);

  for (const [name, withBus] of [['a bus without a watcher', true], ['no session bus', false]]) {
    test(`with ${name} a focus runs, nothing fails and nothing is printed`, async () => {
      let bus;
      if (withBus) {
        bus = await fx.bus();
      }
      const { driver, session } = await openApp(bus);
      // Muted, since a sound makes WebKit look for the bus itself.
      await session.script("document.querySelector('.mute-btn').click();");
      const before = driver.log();
      await session.pressKey(' ');
      // Past a second, however late the check: a busy machine may skip a value.
      await h.waitFor('a second of the focus', async () => /^24:([0-4]\d|5[0-8])$/.test((await screen(session))[0]));
      await session.pressKey('r');
      await h.waitFor('the reset', async () => (await screen(session))[0] === '25:00');
      assert.equal(driver.log().slice(before.length), '');
    });
  }

  test('Quit during a focus asks first, in the page', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const { driver, session } = await openApp(bus);
    const item = itemOf(bus.env, await registered(found));
    await item.choose('Start');
    await h.waitFor('the page to start', async () => (await screen(session))[1] === 'PAUSE');
    await item.choose('Quit');
    await h.waitFor('the question', () => session.script("return document.querySelector('.quit-panel') !== null;"));
    const pids = driver.browserPids();
    assert.ok(pids.every((pid) => h.isRunning(pid)));
    // Clicked after the script returns, since the page goes with the window.
    await session.script("setTimeout(() => document.querySelector('.quit-quit').click(), 300);");
    await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} during a focus closes without a question, with status 0, and the dock's progress goes`, async () => {
      const { bus, watcher: found } = await busWithWatcher();
      const dock = recordLauncherEntry(bus.env);
      fx.cleanup(() => dock.stop());
      const { env } = appEnv(bus);
      const { child, stderr } = fx.launch(h.shippedBinary, [], { env });
      const item = itemOf(bus.env, await registered(found));
      await h.waitFor('the page to be up', async () => (await item.tooltip()) === 'Ready · 25:00');
      await item.choose('Start');
      await h.waitFor('a second of the focus', async () => (await item.label()) === '24:59');
      await h.waitFor('the dock to hear the focus', async () => dock.updates().at(-1)?.visible === true);
      child.kill(signal);
      assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
      assert.equal(stderr(), '');
      await h.waitFor('the dock to hide the progress', async () => dock.updates().at(-1)?.visible === false);
    });
  }

  test('Quit closes like the close button: status 0, and a write made just before is kept', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const home = fx.home();
    // A streak to lose, stored by a first run.
    {
      const { driver, session } = await openApp(undefined, home);
      await h.storeEntries(session, home, { 'quillby-stats': JSON.stringify({ streak: 3, best: 5, totalSessions: 8 }) });
      const pids = driver.browserPids();
      await session.delete();
      await h.waitFor('the first run to end', () => pids.every((pid) => !h.isRunning(pid)));
    }

    const { env } = appEnv(bus, home);
    const { child, stderr } = fx.launch(h.shippedBinary, [], { env, stdout: 'drain' });
    const item = itemOf(bus.env, await registered(found));
    await h.waitFor('the page to be up', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Start');
    await h.waitFor('a second of the focus', async () => /^24:[0-5]\d$/.test(await item.label()));
    // The reset abandons the focus and clears the streak: a write, and then
    // at once the quit.
    await item.choose('Reset');
    await h.waitFor('the reset to reach the shell', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Quit');
    assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
    assert.equal(stderr(), '');

    const { session } = await openApp(undefined, home);
    const stored = await session.script("return localStorage.getItem('quillby-stats');");
    assert.deepEqual(JSON.parse(stored), { streak: 0, best: 5, totalSessions: 8 });
  });
});
