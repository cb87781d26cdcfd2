// A care record damaged on disk by one character, in the real program: the
// next start writes nothing over it, keeps its text in a file of the data
// folder, names it on screen with the newest backup that holds a readable
// one (or, where no backup holds one, the newest start copy of the store
// that does), and restores it only when the user says so.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { pageToday, runProgram } from './store_runs.mjs';

const skip = h.skipReason();

// A readable care record of `today`, the day the program's page names.
function careOfToday(today) {
  return `{"dailyGoal":3,"sessionLog":{"${today}":2},"treats":4,"happiness":81.5,"health":77,` +
    `"lastEvaluatedDate":"${today}","unlockedDecorations":[]}`;
}

// The notice of an unreadable record once it offers RESTORE, as it reads.
async function restoreNotice(session, what) {
  await h.waitFor(what, async () => {
    const shown = await session.script("const n = document.querySelector('.unreadable-notice'); return n ? n.innerText : '';");
    if (!shown.includes('RESTORE')) throw new Error(`the notice reads ${JSON.stringify(shown)}`);
    return true;
  });
  return session.script("return document.querySelector('.unreadable-notice').innerText;");
}

describe('a damaged care record in the store', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  test('is kept in a file, shown with its backup, and restored on the word of the user', async () => {
    const home = fx.home();
    const env = h.appEnv(fx.display, home);
    const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
    const good = careOfToday(await runProgram(env, pageToday));
    // The first comma turned into a dash: one bit.
    const damaged = good.replace(',', '-');
    const backupDate = '2020-01-01';
    mkdirSync(join(dataFolder, 'backups'), { recursive: true });
    const backup = JSON.stringify({
      format: 'quillby-records', version: 1, exportedAt: '2020-01-01T10:00:00.000Z',
      entries: { 'quillby-stats': '{"streak":1,"best":1,"totalSessions":1}', 'quillby-care': good, 'quillby-breed': '' },
    });
    writeFileSync(join(dataFolder, 'backups', `records-${backupDate}.json`), backup);

    await runProgram(env, (session) => h.storeEntries(session, home, { 'quillby-care': damaged }));
    // The first start's own backup and store copy hold its default record;
    // the backup of 2020 is then the only readable version left.
    for (const name of readdirSync(join(dataFolder, 'backups'))) {
      if (name !== `records-${backupDate}.json`) rmSync(join(dataFolder, 'backups', name));
    }
    rmSync(join(dataFolder, 'store-copies'), { recursive: true, force: true });

    await runProgram(env, async (session) => {
      const shown = await restoreNotice(session, 'the notice with the backup');
      assert.match(shown, /could not be read/i);
      assert.match(shown, new RegExp(`backup of ${backupDate} holds a readable one: HAPPINESS 82 · HEALTH 77`, 'i'));
      // The text is in a file of its own, whole, and the store still holds it.
      const folder = join(dataFolder, 'unreadable');
      const files = readdirSync(folder);
      assert.equal(files.length, 1, files.join(', '));
      assert.match(files[0], /^quillby-care-\d{4}-\d\d-\d\dT\d{6}\.txt$/);
      assert.equal(readFileSync(join(folder, files[0]), 'utf8'), damaged);
      assert.ok(shown.includes(files[0]), `the notice names the file: ${shown}`);
      assert.equal(await h.storedEntry(h.storePath(home), 'quillby-care'), damaged);

      await session.click(await session.find('.unreadable-notice .btn-primary'));
      await h.waitFor('the restored record on disk', async () =>
        (await h.storedEntry(h.storePath(home), 'quillby-care')) === good);
      assert.equal(await session.script("return document.querySelectorAll('.unreadable-notice').length;"), 0);
    });

    // The next start reads the record and shows no notice.
    await runProgram(env, async (session) => {
      assert.equal(await session.script("return document.querySelectorAll('.unreadable-notice').length;"), 0);
      assert.equal(await session.script("return localStorage.getItem('quillby-care');"), good);
    });
    assert.ok(existsSync(join(dataFolder, 'unreadable')));
  });

  test('is offered from a store copy where no backup holds a readable one, and the copy stays as it was', async () => {
    const home = fx.home();
    const env = h.appEnv(fx.display, home);
    const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
    const copies = join(dataFolder, 'store-copies');
    const good = careOfToday(await runProgram(env, pageToday));
    const damaged = good.replace(',', '-');
    await runProgram(env, (session) => h.storeEntries(session, home, { 'quillby-care': damaged }));
    // No backup at all, and of the copies only one that holds the record
    // readable, taken on a day of its own.
    rmSync(join(dataFolder, 'backups'), { recursive: true, force: true });
    rmSync(copies, { recursive: true, force: true });
    mkdirSync(copies);
    const copyPath = join(copies, 'quillby_app_0.localstorage');
    const made = await h.run('/usr/bin/python3', [
      '-c',
      'import sqlite3, sys\n' +
        'c = sqlite3.connect(sys.argv[1])\n' +
        "c.execute('CREATE TABLE ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE PRIMARY KEY NOT NULL, value BLOB NOT NULL)')\n" +
        "c.execute('INSERT INTO ItemTable VALUES (?, ?)', ('quillby-care', sys.argv[2].encode('utf-16-le')))\n" +
        "c.execute('INSERT INTO ItemTable VALUES (?, ?)', ('quillby-breed', 'ginger'.encode('utf-16-le')))\n" +
        'c.commit()\n',
      copyPath,
      good,
    ]);
    assert.equal(made.code, 0, made.stderr);
    const copyDate = '2021-06-01';
    const takenAt = new Date(2021, 5, 1, 12);
    utimesSync(copyPath, takenAt, takenAt);
    const copyBytes = readFileSync(copyPath);

    await runProgram(env, async (session) => {
      const shown = await restoreNotice(session, 'the notice with the store copy');
      assert.match(shown, new RegExp(`store copy of ${copyDate} holds a readable one: HAPPINESS 82 · HEALTH 77`, 'i'));
      assert.match(shown, new RegExp(`RESTORE ${copyDate}`));
      assert.equal(await h.storedEntry(h.storePath(home), 'quillby-care'), damaged);
      const breed = await session.script("return localStorage.getItem('quillby-breed');");
      assert.notEqual(breed, 'ginger');

      await session.click(await session.find('.unreadable-notice .btn-primary'));
      await h.waitFor('the restored record on disk', async () =>
        (await h.storedEntry(h.storePath(home), 'quillby-care')) === good);
      assert.equal(await session.script("return document.querySelectorAll('.unreadable-notice').length;"), 0);
      // Only that record was put back, not the copy's chosen cat.
      assert.equal(await session.script("return localStorage.getItem('quillby-breed');"), breed);
    });

    // The start moved the copy aside for its own, and read it without a
    // byte changed or a journal left beside it.
    const names = readdirSync(copies);
    assert.ok(names.some((n) => readFileSync(join(copies, n)).equals(copyBytes)), names.join(', '));
    assert.deepEqual(names.filter((n) => /-(wal|shm|journal)$/.test(n)), []);
  });
});
