// The page's stored entries outlive the program: written in one run, read
// back in the next with the same user folders.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { endSession } from './store_runs.mjs';

const skip = h.skipReason();

describe('stored entries', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;

  before(async () => {
    home = fx.home();
    driver = await fx.driver(h.appEnv(fx.display, home));
  });

  test('survive closing and starting the program again', async () => {
    const stats = { streak: 2, best: 4, totalSessions: 9 };
    const first = await driver.newSession(h.automationBinary);
    await first.waitForUi();
    await h.storeEntries(first, home, { 'quillby-window-test': 'kept across runs', 'quillby-stats': JSON.stringify(stats) });
    await endSession(driver, first);

    const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
    assert.ok(existsSync(dataFolder) && readdirSync(dataFolder).length > 0, 'storage lives under XDG_DATA_HOME/quillby');

    const second = await driver.newSession(h.automationBinary);
    await second.waitForUi();
    const stored = await second.script(
      "return [localStorage.getItem('quillby-window-test'), localStorage.getItem('quillby-stats')];",
    );
    await endSession(driver, second);
    assert.equal(stored[0], 'kept across runs');
    assert.deepEqual(JSON.parse(stored[1]), stats);
  });
});
