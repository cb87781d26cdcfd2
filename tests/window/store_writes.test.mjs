// Writes that the storage process fails to put on disk during a run (a full
// disk, another program holding the store): the page's own writes succeed
// in memory, so only the shell can see it. The screen says that changes are
// not being saved and why, and once the cause is gone the change is stored.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, openSync, rmSync, writeSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';

function storePath(home) {
  return join(home.env.XDG_DATA_HOME, 'quillby', 'localstorage', 'quillby_app_0.localstorage');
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

// Another program holding the store's write lock until its input closes, as
// a second program writing to it would. (One in exclusive locking mode
// cannot take the store while WebKit has it open.)
async function holdWriteLock(path) {
  const holder = spawn(
    python,
    [
      '-c',
      'import sqlite3, sys\n' +
        'c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=10)\n' +
        "c.execute('BEGIN IMMEDIATE')\n" +
        "c.execute('SELECT count(*) FROM ItemTable').fetchall()\n" +
        "print('held', flush=True)\n" +
        'sys.stdin.read()\n' +
        "c.execute('ROLLBACK')\n",
      path,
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
    async remove() {
      holder.stdin.end();
      await h.exitOf(holder);
    },
  };
}

// An entry as the store file holds it, read after the program has closed.
async function storedEntry(path, key) {
  const read = await h.run(python, [
    '-c',
    'import sqlite3, sys\n' +
      "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n" +
      "row = c.execute('SELECT value FROM ItemTable WHERE key = ?', (sys.argv[2],)).fetchone()\n" +
      "print(row[0].decode('utf-16-le') if row else '')\n",
    path,
    key,
  ]);
  assert.equal(read.code, 0, read.stderr);
  return read.stdout.trim();
}

describe('writes the storage process fails during a run', { skip: skip ?? false, timeout: 300000 }, () => {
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

  const cases = [
    {
      name: 'a full disk',
      line: 'Changes are not being saved: the disk is full.',
      async prepare(home, t) {
        const data = home.env.XDG_DATA_HOME;
        mkdirSync(data, { recursive: true });
        const mounted = await h.run('mount', ['-t', 'tmpfs', '-o', 'size=16m,mode=0700', 'tmpfs', data]);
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
      name: 'another program holding the write lock',
      line: "Changes are not being saved: another program is using Quillby's records.",
      prepare: async () => true,
      cause: (home) => holdWriteLock(storePath(home)),
    },
  ];

  for (const c of cases) {
    test(`${c.name}: said on screen, and the change stored once the cause is gone`, async (t) => {
      const home = h.makeHome();
      homes.push(home);
      if (!(await c.prepare(home, t))) return;
      const env = h.appEnv(display, home);
      const driver = await h.Driver.start(env);
      let cause;
      try {
        const session = await driver.newSession(h.automationBinary);
        await session.waitForUi();
        const pids = driver.browserPids();
        const warning = () =>
          session.script("const w = document.querySelector('.save-warning'); return w ? w.textContent : '';");
        // The start's own writes on disk first.
        await h.waitFor('the store on disk', () => existsSync(storePath(home)));
        await session.script("document.querySelectorAll('.tab-btn')[1].click();");
        await h.waitFor('the ROOM tab', () => session.script("return document.querySelectorAll('.goal-btn').length === 2;"));
        const before = JSON.parse(await session.script("return localStorage.getItem('quillby-care');"));
        cause = await c.cause(home);
        // A daily goal one higher, chosen while the cause lasts.
        await session.script("document.querySelectorAll('.goal-btn')[1].click();");
        await h.waitFor('the line that says why', async () => (await warning()) === c.line, { timeoutMs: 30000 });
        const role = await session.script("return document.querySelector('.save-warning').getAttribute('role');");
        assert.equal(role, 'alert');
        await cause.remove();
        cause = undefined;
        await h.waitFor('the line to go', async () => (await warning()) === '', { timeoutMs: 30000 });
        await session.delete();
        await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
        const stored = JSON.parse(await storedEntry(storePath(home), 'quillby-care'));
        assert.equal(stored.dailyGoal, before.dailyGoal + 1);
      } finally {
        await cause?.remove();
        await driver.stop();
      }
    });
  }
});
