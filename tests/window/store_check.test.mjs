// A start that could not open the stored records must not load the page,
// which would take them for none and have WebKit delete them: the program
// says why, ends with 101 and leaves every file as it was, and once the
// cause is gone the records are back.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, readdirSync, readFileSync, rmSync, statSync, writeSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const storeFolder = 'localstorage';
const storeFile = 'quillby_app_0.localstorage';

// Every file under a folder with its bytes, for the folders WebKit and the
// copies keep.
function snapshot(dataFolder) {
  const files = {};
  for (const sub of [storeFolder, 'store-copies']) {
    const folder = join(dataFolder, sub);
    if (!existsSync(folder)) continue;
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isFile()) files[join(sub, name)] = readFileSync(path).toString('base64');
    }
  }
  return files;
}

// Fills the file system under a folder to the last byte.
function fillDisk(path) {
  const fd = openSync(path, 'w');
  const chunk = Buffer.alloc(64 * 1024);
  try {
    for (let size = chunk.length; size > 0; ) {
      try {
        writeSync(fd, chunk, 0, size);
      } catch (error) {
        if (error.code !== 'ENOSPC') throw error;
        size >>= 1;
      }
    }
  } finally {
    closeSync(fd);
  }
}

// Another program holding the store open with an exclusive SQLite lock until
// its input closes.
async function holdExclusiveLock(storePath) {
  const holder = spawn(
    'python3',
    [
      '-c',
      'import sqlite3, sys\n' +
        'c = sqlite3.connect(sys.argv[1], isolation_level=None)\n' +
        "c.execute('PRAGMA locking_mode=EXCLUSIVE')\n" +
        "c.execute('BEGIN EXCLUSIVE')\n" +
        "c.execute('SELECT count(*) FROM ItemTable').fetchall()\n" +
        "print('held', flush=True)\n" +
        'sys.stdin.read()\n',
      storePath,
    ],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  let out = '';
  holder.stdout.on('data', (chunk) => {
    out += chunk;
  });
  await h.waitFor('the lock to be held', () => {
    if (holder.exitCode !== null) throw new Error('the lock holder ended');
    return out.includes('held');
  });
  return {
    async release() {
      holder.stdin.end();
      await h.exitOf(holder);
    },
  };
}

describe('records the store engine cannot open', { skip: skip ?? false, timeout: 300000 }, () => {
  let display;
  const homes = [];
  const mounts = [];

  before(async () => {
    display = await h.startDisplay();
  });

  after(async () => {
    for (const mount of mounts) await h.run('umount', ['-l', mount]);
    await display?.stop();
    for (const home of homes) home.remove();
  });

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

  const cases = [
    {
      name: 'disk filled before start',
      message: /the disk is full/,
      async prepare(home, t) {
        const data = home.env.XDG_DATA_HOME;
        mkdirSync(data, { recursive: true });
        const mounted = await h.run('mount', ['-t', 'tmpfs', '-o', 'size=8m,mode=0700', 'tmpfs', data]);
        if (mounted.code !== 0) {
          t.skip(`mounting a tmpfs is not allowed here: ${mounted.stderr.trim()}`);
          return false;
        }
        mounts.push(data);
        return true;
      },
      async cause(home) {
        const fill = join(home.env.XDG_DATA_HOME, 'fill');
        fillDisk(fill);
        return { remove: async () => rmSync(fill) };
      },
    },
    {
      name: 'exclusive lock held',
      message: /another program is using Quillby's records/,
      prepare: async () => true,
      async cause(home) {
        const holder = await holdExclusiveLock(join(home.env.XDG_DATA_HOME, 'quillby', storeFolder, storeFile));
        return { remove: () => holder.release() };
      },
    },
  ];

  for (const c of cases) {
    test(`${c.name}: the start says why, ends with 101, and the records are kept`, async (t) => {
      const home = h.makeHome();
      homes.push(home);
      if (!(await c.prepare(home, t))) return;
      const env = h.appEnv(display, home);
      const dataFolder = join(home.env.XDG_DATA_HOME, 'quillby');
      const stats = { streak: 2, best: 7, totalSessions: 31 };
      await withDriver(env, (session) =>
        session.script("localStorage.setItem('quillby-stats', arguments[0]);", [JSON.stringify(stats)]),
      );
      assert.ok(existsSync(join(dataFolder, storeFolder, storeFile)), 'the records are stored');
      const cause = await c.cause(home);
      // Taken with the cause in place: a lock holder's own connection may
      // already have opened the store's journal.
      const before = snapshot(dataFolder);
      h.requireProgram(h.shippedBinary);
      const app = spawn(h.shippedBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      app.stderr.on('data', (chunk) => {
        stderr += chunk;
      });
      let after;
      try {
        const dialog = await h.windowNamed(env, 'Quillby cannot start', { pid: app.pid });
        assert.match(stderr, c.message);
        assert.ok(stderr.includes(dataFolder), `the report names the folder: ${stderr}`);
        const pages = await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(app.pid), '--name', '^Quillby$'], env);
        assert.equal(pages.stdout.trim(), '', 'no window with the page opened');
        await h.run('xdotool', ['windowactivate', '--sync', dialog], env);
        await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], env);
        assert.deepEqual(await h.exitOf(app), { code: 101, signal: null });
        // Taken while the cause is still there: a lock holder that lets go
        // closes its connection, and SQLite then folds the journal into the
        // store on its own.
        after = snapshot(dataFolder);
      } finally {
        await h.stopProcess(app, 'SIGKILL');
        await cause.remove();
      }
      assert.deepEqual(after, before, 'every file is as it was');

      const shown = await withDriver(env, async (session) => {
        await h.waitFor('the stored stats on screen', async () =>
          (await session.script("return document.querySelector('.stats-row').innerText;")).includes('31'),
        );
        return session.script("return localStorage.getItem('quillby-stats');");
      });
      assert.deepEqual(JSON.parse(shown), stats);
    });
  }
});
