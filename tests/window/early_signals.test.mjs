// A request to stop that comes while the program is still starting ends it
// in order, with status 0, as one that comes once its window shows.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('stops during start-up', { skip: skip ?? false, timeout: 300000 }, () => {
  let display;
  const started = [];
  const homes = [];

  before(async () => {
    display = await h.startDisplay();
  });

  after(async () => {
    for (const child of started) await h.stopProcess(child, 'SIGKILL');
    await display?.stop();
    for (const home of homes) home.remove();
  });

  for (const afterMs of [0, 50, 100]) {
    for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
      test(`${signal} ${afterMs} ms after exec ends with status 0`, async () => {
        h.requireProgram(h.shippedBinary);
        const home = h.makeHome();
        homes.push(home);
        const child = spawn(h.shippedBinary, [], { env: h.appEnv(display, home), stdio: ['ignore', 'ignore', 'pipe'] });
        started.push(child);
        let stderr = '';
        child.stderr.on('data', (chunk) => {
          stderr += chunk;
        });
        // Node reports the spawn once the exec has succeeded.
        await once(child, 'spawn');
        if (afterMs > 0) await delay(afterMs);
        child.kill(signal);
        assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
        assert.equal(stderr, '');
      });
    }
  }
});
