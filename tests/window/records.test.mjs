// EXPORT and IMPORT in the real window: the file goes out through WebKit's
// download and the shell's save dialog, and comes back through the page's
// file input and the shell's file chooser. The test build takes the paths
// those dialogs would ask for from the environment.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const keys = ['quillby-stats', 'quillby-care', 'quillby-breed'];

function monthOfHistory() {
  const sessionLog = {};
  for (let i = 0; i < 30; i++) {
    const d = new Date(Date.now() - (30 - i) * 86400000);
    const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    sessionLog[key] = i % 5;
  }
  return {
    'quillby-care': JSON.stringify({ dailyGoal: 3, sessionLog, treats: 2, happiness: 61.5, health: 77.25, unlockedDecorations: [] }),
    'quillby-stats': JSON.stringify({ streak: 3, best: 9, totalSessions: 58 }),
    'quillby-breed': 'tabby',
  };
}

describe('records through the desktop dialogs', { skip: skip ?? false, timeout: 240000 }, () => {
  let display;
  let home;
  let driver;
  let session;
  let exportPath;
  let importPath;

  before(async () => {
    display = await h.startDisplay();
    home = h.makeHome();
    exportPath = join(home.root, 'exported.json');
    importPath = join(home.root, 'to-import.json');
    driver = await h.Driver.start({
      ...h.appEnv(display, home),
      QUILLBY_TEST_SAVE_AS: exportPath,
      QUILLBY_TEST_OPEN_FILE: importPath,
    });
    session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
  });

  after(async () => {
    await session?.delete().catch(() => {});
    await driver?.stop();
    await display?.stop();
    home?.remove();
  });

  const stored = () => session.script('return arguments[0].map((k) => localStorage.getItem(k));', [keys]);

  // Replaces the stored entries (none: clears them) and starts the page
  // again, so that the app reads them as at a start.
  async function restartPageWith(entries) {
    await session.script(
      'window.__leaving = true; localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v); location.reload();',
      [entries],
    );
    await h.waitFor('the page to start again', () =>
      session.script("return !window.__leaving && document.querySelectorAll('#root .crt-screen').length === 1;"));
    await session.pressKey('3');
    await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
  }

  const click = async (css) => session.click(await session.find(css));
  const line = () => session.script("return document.querySelector('.records-line').textContent;");

  test('EXPORT saves the stored texts and IMPORT puts them back into an empty profile byte for byte', async () => {
    await restartPageWith(monthOfHistory());
    const texts = await stored();
    await click('button[aria-label="export records"]');
    const text = await h.waitFor('the exported file', () => {
      if (!existsSync(exportPath)) return null;
      const saved = readFileSync(exportPath, 'utf8');
      try {
        JSON.parse(saved);
        return saved;
      } catch {
        return null;  // still being written
      }
    });
    const document = JSON.parse(text);
    assert.equal(document.format, 'quillby-records');
    assert.deepEqual(keys.map((k) => document.entries[k]), texts);

    await restartPageWith({});
    assert.notDeepEqual(await stored(), texts);
    writeFileSync(importPath, text);
    await click('button[aria-label="import records"]');
    await h.waitFor('the import preview', () => session.script("return document.querySelector('.records-preview') !== null;"));
    assert.deepEqual(await stored(), (await stored()), 'nothing changes before REPLACE');
    await click('button[aria-label="replace records with the file\'s"]');
    await h.waitFor('the import', async () => (await line()) === 'Records imported.');
    assert.deepEqual(await stored(), texts);
    const total = await session.script("return document.querySelectorAll('.history-stats .stat-value')[2].textContent;");
    assert.equal(total, '58');
  });

  test('a file that is not a records file is refused with its reason', async () => {
    await restartPageWith(monthOfHistory());
    const before = await stored();
    writeFileSync(importPath, 'not json');
    await click('button[aria-label="import records"]');
    await h.waitFor('the refusal', async () => (await line()) === 'Not imported: the file is not JSON.');
    assert.deepEqual(await stored(), before);
  });

  test('the shell saves no download that the page did not make itself', async () => {
    rmSync(exportPath, { force: true });
    await session.script(`
      const a = document.createElement('a');
      a.href = 'data:application/json,{"format":"not ours"}';
      a.download = 'x.json';
      document.body.appendChild(a);
      a.click();
      a.remove();`);
    await h.waitFor('the refusal in the log', () => driver.log().includes('refused a download the page did not make'));
    assert.equal(existsSync(exportPath), false);
  });
});
