// Records that would open as something else: a store cut to nothing while a
// copy still holds the records, and a journal beside the store that is not
// its own. The start says so in the "Quillby cannot start" dialog, changes
// no file until the user chooses, and the choice brings the records back,
// with what it replaced kept aside.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { runProgram, storeFiles } from './store_runs.mjs';

const skip = h.skipReason();

// What a killed writer leaves: a write into the journal, copied into the
// store by a checkpoint, and the journal left beside it.
async function leaveJournal(store, key, value) {
  const written = await h.run('/usr/bin/python3', [
    '-c',
    'import os, sqlite3, sys\n' +
      'c = sqlite3.connect(sys.argv[1], isolation_level=None)\n' +
      "c.execute('PRAGMA wal_autocheckpoint=0')\n" +
      "c.execute('INSERT INTO ItemTable VALUES (?, ?)', (sys.argv[2], sys.argv[3].encode('utf-16-le')))\n" +
      "c.execute('PRAGMA wal_checkpoint(PASSIVE)').fetchall()\n" +
      'os._exit(0)\n',
    store,
    key,
    value,
  ]);
  if (written.code !== 0) throw new Error(`the journal was not written: ${written.stderr}`);
}

describe('records that would open as something else', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  const stats = { streak: 2, best: 7, totalSessions: 31 };
  const cases = [
    {
      name: 'a store cut to 0 bytes',
      message: /Quillby's records are empty, but a copy of them is kept/,
      key: 'r',
      damage(store) {
        writeFileSync(store, '');
      },
      setAside: 'quillby_app_0.localstorage',
    },
    {
      name: 'a newer journal beside an older copy put back',
      message: /a journal beside them that is not theirs/,
      key: 'o',
      async damage(store) {
        const older = readFileSync(store);
        await leaveJournal(store, 'quillby-stats', JSON.stringify({ streak: 0, best: 7, totalSessions: 999 }));
        writeFileSync(store, older);
      },
      setAside: 'quillby_app_0.localstorage-wal',
    },
  ];

  for (const c of cases) {
    test(`${c.name}: the dialog says so, nothing changes until the user chooses, and the records come back`, async () => {
      const home = fx.home();
      const env = h.appEnv(fx.display, home);
      const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
      const store = h.storePath(home);
      await runProgram(env, (session) => h.storeEntries(session, home, { 'quillby-stats': JSON.stringify(stats) }));
      // The next start keeps a copy of them.
      await runProgram(env, async () => {});
      assert.ok(existsSync(join(dataFolder, 'store-copies', 'quillby_app_0.localstorage')), 'a copy is kept');
      await c.damage(store);
      const before = storeFiles(dataFolder);

      h.requireProgram(h.shippedBinary);
      const { child: app, stderr } = fx.launch(h.shippedBinary, [], { env });
      const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: app.pid });
      assert.match(stderr(), c.message);
      const pages = await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(app.pid), '--name', '^Quillby$'], env);
      assert.equal(pages.stdout.trim(), '', 'no window with the page opened');
      assert.deepEqual(storeFiles(dataFolder), before, 'every file is as it was');

      await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
      await h.run('xdotool', ['key', '--clearmodifiers', `alt+${c.key}`], env);
      await h.windowNamed(env, 'Quillby', { pid: app.pid });
      await h.waitFor('the page to store its records', async () => existsSync(store) && (await h.storedEntry(store, 'quillby-stats')) !== '');
      app.kill('SIGTERM');
      assert.deepEqual(await h.exitOf(app), { code: 0, signal: null });

      assert.deepEqual(JSON.parse(await h.storedEntry(store, 'quillby-stats')), stats);
      const asideFolder = join(dataFolder, 'set-aside');
      const [aside] = readdirSync(asideFolder);
      assert.ok(existsSync(join(asideFolder, aside, c.setAside)), `${c.setAside} is kept aside`);
      assert.match(stderr(), /what it replaced is kept in/);
    });
  }
});
