// Without a session bus the program still runs once per user, and a request
// to stop closes the window the way its close button does, keeping what the
// page had just stored.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('one instance and orderly stops', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();

  function launch(home) {
    const env = h.appEnv(fx.display, home);
    return { ...fx.launch(h.shippedBinary, [], { env }), env };
  }

  async function quillbyWindows(env) {
    const found = await h.run('xdotool', ['search', '--onlyvisible', '--name', '^Quillby$'], env);
    return found.stdout.trim().split('\n').filter(Boolean);
  }

  const windowOf = (app) => h.windowNamed(app.env, 'Quillby', { pid: app.child.pid });

  test('a second start without a session bus opens no second window', async () => {
    const home = fx.home();
    const first = launch(home);
    const firstWindow = await windowOf(first);
    assert.match(first.env.DBUS_SESSION_BUS_ADDRESS, /no-bus/);

    const second = launch(home);
    assert.deepEqual(await h.exitOf(second.child), { code: 0, signal: null });
    assert.equal(second.stderr(), '');
    assert.deepEqual(await quillbyWindows(first.env), [firstWindow]);
    assert.ok(h.isRunning(first.child.pid));

    // The lock goes with the process, however it ends.
    first.child.kill('SIGKILL');
    await h.exitOf(first.child);
    const third = launch(home);
    await windowOf(third);
    third.child.kill('SIGTERM');
    assert.deepEqual(await h.exitOf(third.child), { code: 0, signal: null });

    // Another user folder is another user.
    const otherHome = fx.home();
    const mine = launch(home);
    const theirs = launch(otherHome);
    for (const app of [mine, theirs]) await windowOf(app);
    for (const app of [mine, theirs]) {
      app.child.kill('SIGTERM');
      assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
    }
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} closes the window, ends with status 0 and keeps a write made just before`, async () => {
      const home = fx.home();
      const app = launch(home);
      await windowOf(app);
      app.child.kill(signal);
      assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
      assert.equal(app.stderr(), '');

      // The driver keeps a session whose program was stopped under it, so
      // each run gets its own.
      const writer = await h.Driver.start(h.appEnv(fx.display, home));
      try {
        const first = await writer.newSession(h.automationBinary);
        await first.waitForUi();
        const [shell] = writer.browserPids();
        await first.script("localStorage.setItem('quillby-signal-test', arguments[0]);", [signal]);
        process.kill(shell, signal);
        await h.waitFor('the program to exit', () => !h.isRunning(shell));
      } finally {
        await writer.stop();
      }
      const reader = await h.Driver.start(h.appEnv(fx.display, home));
      try {
        const second = await reader.newSession(h.automationBinary);
        await second.waitForUi();
        assert.equal(await second.script("return localStorage.getItem('quillby-signal-test');"), signal);
        await second.delete();
      } finally {
        await reader.stop();
      }
    });
  }
});
