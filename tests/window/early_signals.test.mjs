// A request to stop that comes while the program is still starting ends it
// in order, with status 0, as one that comes once its window shows.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { readFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// SIGHUP, SIGINT and SIGTERM in a signal mask of /proc/PID/status.
const kStopSignalBits = (1n << 0n) | (1n << 1n) | (1n << 14n);

function blocksStopSignals(pid) {
  const mask = /SigBlk:\s*([0-9a-f]+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1];
  return (BigInt(`0x${mask}`) & kStopSignalBits) === kStopSignalBits;
}

describe('stops during start-up', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  for (const afterMs of [0, 50, 100]) {
    for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
      test(`${signal} ${afterMs} ms after the program first runs ends with status 0`, async () => {
        const home = fx.home();
        const { child, stderr } = fx.launch(h.shippedBinary, [], { env: h.appEnv(fx.display, home) });
        // Node reports the spawn once the exec has succeeded. Until the
        // dynamic loader has mapped the libraries and the program's first
        // code runs, no program can hold a signal, so the moments count from
        // there.
        await once(child, 'spawn');
        await h.waitFor('the program to run its first code', () => blocksStopSignals(child.pid), { intervalMs: 1 });
        if (afterMs > 0) await delay(afterMs);
        child.kill(signal);
        assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
        assert.equal(stderr(), '');
      });
    }
  }
});
