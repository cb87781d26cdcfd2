// EXPORT through the real save dialog, answered with Enter as a user would:
// the file is saved in the user's documents folder, where the dialog opens,
// the records line says where, and GTK has nothing to complain about.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// Opens the save dialog from the HISTORY tab's EXPORT; its window.
async function openExport(session, env) {
  await session.waitForUi();
  await session.pressKey('3');
  await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
  // Clicked after the script returns: the dialog is modal.
  await session.script(
    "setTimeout(() => document.querySelector('button[aria-label=\"export records\"]').click(), 100);");
  return h.windowNamed(env, 'Export records');
}

describe('the save dialog', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();
  let home;

  before(() => {
    home = fx.home();
  });

  test('Enter saves in the documents folder, says so, and prints no GTK critical', async () => {
    // The dialog opens in the documents folder with the proposed name,
    // wherever the program was started from.
    const documents = join(home.root, 'Dokumente');
    const started = join(home.root, 'clone');
    mkdirSync(documents);
    mkdirSync(started);
    mkdirSync(home.env.XDG_CONFIG_HOME, { recursive: true });
    writeFileSync(join(home.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Dokumente"\n');
    // The dialog's settings go to memory: without a dconf service each of
    // its writes logs a warning, and twenty of them pushed what GTK said
    // before out of the driver's kept log.
    const env = { ...h.appEnv(fx.display, home), HOME: home.root, GSETTINGS_BACKEND: 'memory' };
    const driver = await h.Driver.start(env, { cwd: started });
    try {
      const session = await driver.newSession(h.automationBinary);
      const dialog = await openExport(session, env);
      await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
      await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
      const line = await h.waitFor('the records line', async () =>
        (await session.script("return document.querySelector('.records-line').textContent;")) || null);
      const match = /^Exported to (.*\/quillby-records-\d{4}-\d{2}-\d{2}\.json)\.$/.exec(line);
      assert.ok(match, line);
      assert.ok(existsSync(match[1]), `${match[1]} exists`);
      assert.equal(dirname(match[1]), documents);
      const log = driver.log();
      assert.doesNotMatch(log, /CRITICAL/, log);
      await session.delete();
    } finally {
      await driver.stop();
    }
  });

  // GTK ignores a close of the window while its modal dialog holds the
  // input, so the stop signal's close must not wait for the dialog.
  test('SIGTERM with the dialog open ends the program, and no failure is logged', async () => {
    const env = { ...h.appEnv(fx.display, home), HOME: home.root };
    const driver = await h.Driver.start(env, { cwd: home.root });
    try {
      const session = await driver.newSession(h.automationBinary);
      await openExport(session, env);
      const [program] = driver.browserPids();
      process.kill(program, 'SIGTERM');
      await h.waitFor('the program to end', () => !h.isRunning(program), { timeoutMs: 20000 });
      assert.doesNotMatch(driver.log(), /CRITICAL|not saved/, driver.log());
    } finally {
      await driver.stop();
    }
  });
});
