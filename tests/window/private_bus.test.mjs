// The window tests' private session bus starts only what a test gives it:
// a service file installed on the machine (a notification daemon, say) must
// never be woken by a test of "no server".
import { test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

async function activatable(bus) {
  const reply = await h.run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.ListActivatableNames'], bus.env);
  assert.equal(reply.code, 0, reply.stderr);
  return [...reply.stdout.matchAll(/'([^']+)'/g)].map((m) => m[1]).sort();
}

for (const [name, services, want] of [
  ['nothing installed on the machine', {}, ['org.freedesktop.DBus']],
  ['only the service the test gives', { 'org.quillby.TestEcho': '/bin/true' }, ['org.freedesktop.DBus', 'org.quillby.TestEcho']],
]) {
  test(`a private bus can start ${name}`, async () => {
    const bus = await h.startBus({ services });
    try {
      assert.deepEqual(await activatable(bus), want);
    } finally {
      await bus.stop();
    }
  });
}
