// EXPORT and IMPORT in the real window: the file goes out through WebKit's
// download and the shell's save handling, which in the test build takes the
// path the dialog would ask for from the environment, and comes back through
// the page's file input, which WebKit answers under automation with the file
// the driver hands it.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { dayKey } from './store_runs.mjs';

const skip = h.skipReason();
const keys = ['quillby-stats', 'quillby-care', 'quillby-breed'];

function monthOfHistory() {
  const sessionLog = {};
  for (let i = 0; i < 30; i++) {
    const d = new Date(Date.now() - (30 - i) * 86400000);
    sessionLog[dayKey(d)] = i % 5;
  }
  return {
    'quillby-care': JSON.stringify({ dailyGoal: 3, sessionLog, treats: 2, happiness: 61.5, health: 77.25, unlockedDecorations: [] }),
    'quillby-stats': JSON.stringify({ streak: 3, best: 9, totalSessions: 58 }),
    'quillby-breed': 'tabby',
  };
}

describe('records through the desktop dialogs', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;
  let session;
  let exportPath;
  let importPath;

  before(async () => {
    home = fx.home();
    exportPath = join(home.root, 'exported.json');
    importPath = join(home.root, 'to-import.json');
    ({ driver, session } = await fx.app({
      ...h.appEnv(fx.display, home),
      QUILLBY_TEST_SAVE_AS: exportPath,
    }));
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
  // IMPORT opens the page's file chooser; the driver picks the file.
  async function importFile(path) {
    await click('button[aria-label="import records"]');
    const input = await session.find('#quillby-file-input');
    await session.command('POST', `/element/${input}/value`, { text: path });
  }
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
    await h.waitFor('the records line to say where', async () => (await line()) === `Exported to ${exportPath}.`);

    await restartPageWith({});
    const empty = await stored();
    assert.notDeepEqual(empty, texts);
    writeFileSync(importPath, text);
    await importFile(importPath);
    await h.waitFor('the import preview', () => session.script("return document.querySelector('.records-preview') !== null;"));
    assert.deepEqual(await stored(), empty, 'nothing changes before REPLACE');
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
    await importFile(importPath);
    await h.waitFor('the refusal', async () => (await line()) === 'Not imported: the file is not JSON.');
    assert.deepEqual(await stored(), before);
  });

  test('a download the page did not make is neither saved nor shown in place of the page', async () => {
    rmSync(exportPath, { force: true });
    await session.script(`
      const a = document.createElement('a');
      a.href = 'data:application/json,{"format":"not ours"}';
      a.download = 'x.json';
      document.body.appendChild(a);
      a.click();
      a.remove();`);
    // The page's own export goes through after it, and only it is saved.
    await click('button[aria-label="export records"]');
    const saved = await h.waitFor('the exported file', () => {
      try {
        return JSON.parse(readFileSync(exportPath, 'utf8'));
      } catch {
        return null;
      }
    });
    assert.equal(saved.format, 'quillby-records');
    assert.equal(await session.script("return location.protocol + document.querySelectorAll('.crt-screen').length;"),
      'quillby:1');
  });

  test('the day leaves one backup of the records under the data folder, and the REPLACE one of its own', async () => {
    const folder = join(home.env.XDG_DATA_HOME, 'quillby', 'backups');
    const file = join(folder, `records-${dayKey()}.json`);
    const backup = await h.waitFor('the day\'s backup', () => {
      try {
        return JSON.parse(readFileSync(file, 'utf8'));
      } catch {
        return null;
      }
    });
    assert.equal(backup.format, 'quillby-records');
    assert.deepEqual(Object.keys(backup.entries), keys);
    const names = readdirSync(folder).sort();
    assert.equal(names.length, 2, `one file a day and the one before the REPLACE, no temporary files left: ${names}`);
    assert.match(names[0], new RegExp(`^before-replace-${dayKey()}-\\d{6}\\.json$`));
    assert.equal(names[1], `records-${dayKey()}.json`);
    assert.equal(JSON.parse(readFileSync(join(folder, names[0]), 'utf8')).format, 'quillby-records');
  });
});

describe('EXPORT to a place that cannot be written', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;
  let session;
  let folder;

  before(async () => {
    home = fx.home();
    // A file where the chosen folder should be: nothing can be written there.
    folder = join(home.root, 'not-a-folder');
    writeFileSync(folder, 'a file');
    ({ driver, session } = await fx.app({ ...h.appEnv(fx.display, home), QUILLBY_TEST_SAVE_AS: join(folder, 'records.json') }));
  });

  test('the records line says it was not exported, and where', async () => {
    await session.pressKey('3');
    await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
    await session.click(await session.find('button[aria-label="export records"]'));
    const said = await h.waitFor('the records line', async () =>
      (await session.script("return document.querySelector('.records-line').textContent;")) || null);
    assert.equal(said, `Not exported: the file could not be written in ${folder}: it is not a folder.`);
  });

  test('a read-only folder is named as the reason, and the log says it once', async (t) => {
    const readOnly = join(home.root, 'read-only');
    if (!(await fx.tmpfs(readOnly, 'ro,size=1m', t))) return;
    ({ driver, session } = await fx.app({ ...h.appEnv(fx.display, fx.home()),
      QUILLBY_TEST_SAVE_AS: join(readOnly, 'records.json') }));
    await session.pressKey('3');
    await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
    await session.click(await session.find('button[aria-label="export records"]'));
    const said = await h.waitFor('the records line', async () =>
      (await session.script("return document.querySelector('.records-line').textContent;")) || null);
    assert.equal(said, `Not exported: the file could not be written in ${readOnly}: the disk is read-only.`);
    const lines = () => driver.log().split('\n').filter((l) => l.includes('the records were not saved'));
    assert.deepEqual(lines(), [`quillby: the records were not saved to ${join(readOnly, 'records.json')}: Read-only file system`]);
    // A close after it adds nothing: the end of the program is no failure.
    await session.delete();
    await h.waitFor('the program to end', () => driver.browserPids().length === 0);
    assert.equal(lines().length, 1, driver.log());
  });
});

describe('an unwritable backups folder', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;
  let session;

  before(async () => {
    home = fx.home();
    // A file where the folder should be: no backup can be written.
    mkdirSync(join(home.env.XDG_DATA_HOME, 'quillby'), { recursive: true });
    writeFileSync(join(home.env.XDG_DATA_HOME, 'quillby', 'backups'), 'not a folder');
    ({ driver, session } = await fx.app(h.appEnv(fx.display, home)));
  });

  test('says why on the HISTORY tab, writes one log line and the program goes on', async () => {
    const failures = () => driver.log().split('\n').filter((l) => l.includes('no backup of the records'));
    // The entries a new profile starts with are its first change.
    await h.waitFor('the log line', () => failures().length > 0);
    await session.pressKey('3');
    await h.waitFor('the HISTORY tab', () => session.script("return document.querySelector('.records') !== null;"));
    const line = await session.script("return document.querySelector('.records-line').textContent;");
    assert.match(line, /^No backup was written: .*\/quillby\/backups is not a folder\.$/);
    // The countdown still runs.
    await session.pressKey(' ');
    await h.waitFor('the countdown', () => session.script("return document.querySelector('button[aria-label=\"import records\"]').disabled;"));
    assert.equal(failures().length, 1);
  });
});
