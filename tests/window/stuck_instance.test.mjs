// A second start while the first instance is stopped (SIGSTOP) or hangs:
// the session bus still names the first one, which cannot answer. The second
// start says so in a dialog after a few seconds, instead of waiting out
// D-Bus's 25 seconds and ending with only "Timeout was reached".
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a first instance that does not answer', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();

  test('the second start says that Quillby is already running but not answering, and ends with 101', async () => {
    const bus = await fx.bus();
    const home = fx.home();
    const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
    const first = fx.launch(h.shippedBinary, [], { env });
    await h.windowNamed(env, 'Quillby', { pid: first.child.pid });
    await h.waitFor('the name on the bus', () => h.busHasOwner(env, 'app.quillby.Quillby'));
    first.child.kill('SIGSTOP');
    fx.cleanup(() => {
      if (h.isRunning(first.child.pid)) first.child.kill('SIGCONT');
    });

    const second = fx.launch(h.shippedBinary, [], { env });
    const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: second.child.pid });
    assert.match(second.stderr(), /Quillby is already running, but did not answer within 3 seconds/);
    await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
    await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
    assert.deepEqual(await h.exitOf(second.child), { code: 101, signal: null });
    assert.doesNotMatch(second.stderr(), /Timeout was reached/);

    first.child.kill('SIGCONT');
    first.child.kill('SIGTERM');
    assert.deepEqual(await h.exitOf(first.child), { code: 0, signal: null });
  });
});
