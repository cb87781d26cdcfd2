// A second start while the first instance is stopped (SIGSTOP): on the
// session bus the first one still holds the name but cannot answer, and
// without a bus it still holds the lock file. The second start says so in a
// dialog after a few seconds at most, instead of waiting out D-Bus's 25
// seconds and ending with only "Timeout was reached", or ending unseen.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a first instance that does not answer', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  const cases = [
    {
      name: 'on the session bus',
      said: /Quillby is already running, but did not answer within 3 seconds/,
      async env(home) {
        const bus = await fx.bus();
        const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
        return { env, ready: () => h.busHasOwner(env, 'app.quillby.Quillby') };
      },
    },
    {
      name: 'through the lock file',
      said: /Quillby is already running, but stopped/,
      async env(home) {
        return { env: h.appEnv(fx.display, home), ready: async () => true };
      },
    },
  ];

  for (const c of cases) {
    test(`${c.name}: the second start says that Quillby is already running but not answering, and ends with 101`, async () => {
      const home = fx.home();
      const { env, ready } = await c.env(home);
      const first = fx.launch(h.shippedBinary, [], { env });
      await h.windowNamed(env, 'Quillby', { pid: first.child.pid });
      await h.waitFor('the first instance to hold its name', ready);
      first.child.kill('SIGSTOP');
      fx.cleanup(() => {
        if (h.isRunning(first.child.pid)) first.child.kill('SIGCONT');
      });

      const second = fx.launch(h.shippedBinary, [], { env });
      const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: second.child.pid });
      assert.match(second.stderr(), c.said);
      await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
      await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
      assert.deepEqual(await h.exitOf(second.child), { code: 101, signal: null });
      assert.doesNotMatch(second.stderr(), /Timeout was reached/);

      first.child.kill('SIGCONT');
      first.child.kill('SIGTERM');
      assert.deepEqual(await h.exitOf(first.child), { code: 0, signal: null });
    });
  }
});
