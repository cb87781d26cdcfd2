// EXPORT through the real save dialog, answered with Enter as a user would:
// the file is saved where the dialog proposed, the records line says where,
// and GTK has nothing to complain about.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('the save dialog', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();
  let home;

  before(() => {
    home = fx.home();
  });

  test('Enter saves where the dialog proposed, says so, and prints no GTK critical', async () => {
    // The dialog opens in the working folder with the proposed name.
    const env = { ...h.appEnv(fx.display, home), HOME: home.root };
    const driver = await h.Driver.start(env, { cwd: home.root });
    try {
      const session = await driver.newSession(h.automationBinary);
      await session.waitForUi();
      await session.pressKey('3');
      await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
      // Clicked after the script returns: the dialog is modal.
      await session.script(
        "setTimeout(() => document.querySelector('button[aria-label=\"export records\"]').click(), 100);");
      const dialog = await h.windowNamed(env, 'Export records');
      await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
      await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
      const line = await h.waitFor('the records line', async () =>
        (await session.script("return document.querySelector('.records-line').textContent;")) || null);
      const match = /^Exported to (.*\/quillby-records-\d{4}-\d{2}-\d{2}\.json)\.$/.exec(line);
      assert.ok(match, line);
      assert.ok(existsSync(match[1]), `${match[1]} exists`);
      assert.ok(match[1].startsWith(home.root) || match[1].startsWith(join(home.root, '')), match[1]);
      const log = driver.log();
      assert.doesNotMatch(log, /CRITICAL/, log);
      await session.delete();
    } finally {
      await driver.stop();
    }
  });
});
