// A care record damaged on disk by one character, in the real program: the
// next start writes nothing over it, keeps its text in a file of the data
// folder, names it on screen with the newest backup that holds a readable
// one, and restores that backup only when the user says so.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('a damaged care record in the store', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  async function withDriver(env, work) {
    const driver = await h.Driver.start(env);
    try {
      const session = await driver.newSession(h.automationBinary);
      await session.waitForUi();
      const pids = driver.browserPids();
      const result = await work(session);
      await session.delete();
      await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
      return result;
    } finally {
      await driver.stop();
    }
  }

  test('is kept in a file, shown with its backup, and restored on the word of the user', async () => {
    const home = fx.home();
    const env = h.appEnv(fx.display, home);
    const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
    const today = await withDriver(env, (session) =>
      session.script(
        "const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;",
      ),
    );
    const good =
      `{"dailyGoal":3,"sessionLog":{"${today}":2},"treats":4,"happiness":81.5,"health":77,` +
      `"lastEvaluatedDate":"${today}","unlockedDecorations":[]}`;
    // The first comma turned into a dash: one bit.
    const damaged = good.replace(',', '-');
    const backupDate = '2020-01-01';
    mkdirSync(join(dataFolder, 'backups'), { recursive: true });
    const backup = JSON.stringify({
      format: 'quillby-records', version: 1, exportedAt: '2020-01-01T10:00:00.000Z',
      entries: { 'quillby-stats': '{"streak":1,"best":1,"totalSessions":1}', 'quillby-care': good, 'quillby-breed': '' },
    });
    writeFileSync(join(dataFolder, 'backups', `records-${backupDate}.json`), backup);

    await withDriver(env, (session) => h.storeEntries(session, home, { 'quillby-care': damaged }));
    // The first start's own backup holds its default record; the one of
    // 2020 is then the only one left.
    for (const name of readdirSync(join(dataFolder, 'backups'))) {
      if (name !== `records-${backupDate}.json`) rmSync(join(dataFolder, 'backups', name));
    }

    await withDriver(env, async (session) => {
      await h.waitFor('the notice with the backup', async () => {
        const shown = await session.script("const n = document.querySelector('.unreadable-notice'); return n ? n.innerText : '';");
        if (!shown.includes('RESTORE')) throw new Error(`the notice reads ${JSON.stringify(shown)}`);
        return true;
      });
      const shown = await session.script("return document.querySelector('.unreadable-notice').innerText;");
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
    await withDriver(env, async (session) => {
      assert.equal(await session.script("return document.querySelectorAll('.unreadable-notice').length;"), 0);
      assert.equal(await session.script("return localStorage.getItem('quillby-care');"), good);
    });
    assert.ok(existsSync(join(dataFolder, 'unreadable')));
  });
});
