// The shell's main loop never waits for the disk or the bus: while the day's
// backup is held half-way on its thread and the notification server has not
// answered a Notify, the window goes on drawing and a key press shows its
// effect on the page's next frame. Both are then let go and finish. So too
// while a look at the stored records is held on its worker, and at the end,
// while the program waits for the records to reach the disk, the loop still
// answers the bus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { constants, existsSync, readFileSync, readdirSync } from 'node:fs';
import { open } from 'node:fs/promises';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { itemOf, startWatcher } from './status_notifier.mjs';
import { dayKey } from './store_runs.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const server = ['--session', '--dest', 'org.freedesktop.Notifications', '--object-path', '/org/freedesktop/Notifications'];

// Opens a named pipe for writing and closes it: the reader waiting on it
// reads its end. Opened off node's own thread, so the test never blocks.
async function release(pipe) {
  const handle = await open(pipe, 'w');
  await handle.close();
}

// Lets a reader still waiting go, where there is one, and never waits.
async function releaseIfWaiting(pipe) {
  try {
    const handle = await open(pipe, constants.O_WRONLY | constants.O_NONBLOCK);
    await handle.close();
  } catch {
    // Nobody reads it any more.
  }
}

// python3-dbusmock's notification daemon whose Notify, once called, says so
// in `entered` and answers only when `gate` is let go.
async function startHeldNotificationServer(env, entered, gate) {
  const mock = spawn(python, ['-m', 'dbusmock', '--template', 'notification_daemon',
    '--parameters', JSON.stringify({ capabilities: 'body actions' })], { env, stdio: 'ignore' });
  await h.waitFor('the mock notification server', () => h.busHasOwner(env, 'org.freedesktop.Notifications'));
  const code = `open(${JSON.stringify(entered)}, 'w').close()\n` +
    `with open(${JSON.stringify(gate)}) as g:\n    g.read()\n` +
    'ret = self.next_id\nself.next_id += 1\n';
  const added = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.AddMethod',
    'org.freedesktop.Notifications', 'Notify', 'susssasa{sv}i', 'u', code], env);
  assert.equal(added.code, 0, added.stderr);
  return {
    async notifyTitles() {
      const calls = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.GetCalls'], env);
      assert.equal(calls.code, 0, calls.stderr);
      return [...calls.stdout.matchAll(/'Notify', \[<'[^']*'>, <uint32 \d+>, <'[^']*'>, <'([^']*)'>/g)].map((m) => m[1]);
    },
    stop: () => h.stopProcess(mock),
  };
}

// Counts the page's frames, and notes the frame in which SPACE arrives and
// the frame after it, with whether the countdown's PAUSE button is there by
// then.
const watchFramesAndSpace = `
  window.frames = 0;
  (function tick() { window.frames += 1; requestAnimationFrame(tick); })();
  window.spaceFrame = null;
  window.pauseShownFrame = null;
  addEventListener('keydown', (event) => {
    if (event.key !== ' ' || window.spaceFrame !== null) return;
    window.spaceFrame = window.frames;
    requestAnimationFrame(() => {
      const pause = [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'PAUSE');
      window.pauseShownFrame = pause ? window.frames : -1;
    });
  }, true);`;

// The window keeps drawing (the web process gets each frame shown by the
// shell's main loop before it draws the next), and SPACE starts the
// countdown on the frame after the one it arrives in.
async function spaceOnTheNextFrame(session) {
  await session.script(watchFramesAndSpace);
  const framesBefore = await session.script('return window.frames;');
  await h.waitFor('frames to go on', async () => (await session.script('return window.frames;')) >= framesBefore + 3);
  await session.pressKey(' ');
  const shown = await h.waitFor('the frame after SPACE', async () => {
    const seen = await session.script('return [window.spaceFrame, window.pauseShownFrame];');
    return seen[1] !== null ? seen : null;
  });
  assert.notEqual(shown[1], -1, 'the countdown runs by the frame after SPACE');
  assert.equal(shown[1], shown[0] + 1, 'SPACE is answered on the next frame');
}

test('a key press is answered on the next frame while a backup and a notification are under way',
  { skip: skip ?? false, timeout: 240000 }, async (t) => {
    // Each step undoes itself in reverse order, the gates first.
    const fx = await h.testFixtures(t);
    const home = fx.home();
    const backupGate = join(home.root, 'backup-gate');
    const notifyGate = join(home.root, 'notify-gate');
    const notifyEntered = join(home.root, 'notify-entered');
    for (const pipe of [backupGate, notifyGate]) assert.equal((await h.run('mkfifo', [pipe])).code, 0);
    fx.cleanup(() => releaseIfWaiting(backupGate));

    const bus = await fx.bus();
    const notifications = await startHeldNotificationServer(bus.env, notifyEntered, notifyGate);
    fx.cleanup(() => notifications.stop());
    fx.cleanup(() => releaseIfWaiting(notifyGate));

    const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address, QUILLBY_TEST_BACKUP_GATE: backupGate };
    const { session } = await fx.app(env);

    // The entries a new profile starts with are its first change of the
    // day: its backup is written up to its temporary file and held there.
    const folder = join(home.env.XDG_DATA_HOME, 'quillby', 'backups');
    const backupFile = `records-${dayKey()}.json`;
    await h.waitFor('the backup to be under way', () => existsSync(join(folder, `.records-${dayKey()}.tmp`)));
    assert.equal(await session.script("new Notification('Focus complete', { body: 'Time for a break.' }); return 1;"), 1);
    await h.waitFor('the notification server to be answering', () => existsSync(notifyEntered));

    await spaceOnTheNextFrame(session);
    // Both were still under way while the key was answered.
    assert.ok(!readdirSync(folder).includes(backupFile), 'the backup was held until now');

    await release(backupGate);
    const backup = await h.waitFor('the day\'s backup', () => {
      try {
        return JSON.parse(readFileSync(join(folder, backupFile), 'utf8'));
      } catch {
        return null;
      }
    });
    assert.equal(backup.format, 'quillby-records');
    assert.deepEqual(readdirSync(folder), [backupFile], 'no temporary file left');

    await release(notifyGate);
    assert.deepEqual(await h.waitFor('the server to have taken the notification', async () => {
      const titles = await notifications.notifyTitles();
      return titles.length > 0 ? titles : null;
    }), ['Focus complete']);
    assert.equal(await session.script("return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'PAUSE');"), true);
  });

test('the window shows while the stored records are checked, and the page waits for the check',
  { skip: skip ?? false, timeout: 240000 }, async (t) => {
    const fx = await h.testFixtures(t);
    const home = fx.home();
    const checkGate = join(home.root, 'check-gate');
    assert.equal((await h.run('mkfifo', [checkGate])).code, 0);
    fx.cleanup(() => releaseIfWaiting(checkGate));

    const env = { ...h.appEnv(fx.display, home), QUILLBY_TEST_STORE_CHECK_GATE: checkGate };
    const driver = await fx.driver(env);
    const session = await fx.session(driver, h.automationBinary);

    // The check is held before it starts: the window is there, the page is
    // not, and nothing has opened the records.
    await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    assert.notEqual(await session.script('return location.protocol;'), 'quillby:');
    assert.equal(existsSync(join(home.env.XDG_DATA_HOME, 'quillby', 'localstorage')), false);

    await release(checkGate);
    await session.waitForUi();
    assert.equal(await session.script('return location.protocol;'), 'quillby:');
  });

test('the loop answers a key while the store is looked at, and the bus while the end waits for the store',
  { skip: skip ?? false, timeout: 240000 }, async (t) => {
    const fx = await h.testFixtures(t);
    const home = fx.home();
    const lookGate = join(home.root, 'look-gate');
    const lookEntered = `${lookGate}-entered`;
    assert.equal((await h.run('mkfifo', [lookGate])).code, 0);
    // Every look waits at the gate: the end lets them all go.
    let ended = false;
    fx.cleanup(async () => {
      ended = true;
      await releaseIfWaiting(lookGate);
    });

    const bus = await fx.bus();
    const watcher = await startWatcher(bus.env);
    fx.cleanup(() => watcher.stop());
    const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address,
      QUILLBY_TEST_STORE_LOOK_GATE: lookGate };
    const { driver, session } = await fx.app(env);
    const pid = driver.browserPids()[0];
    const item = itemOf(bus.env, await h.waitFor('the status item', async () => (await watcher.items())[0] ?? null));

    // The entries a new profile starts with are written, and looked for on
    // the disk a while later: that look is held on its worker.
    await h.waitFor('a look at the store to be under way', () => existsSync(lookEntered), { timeoutMs: 30000 });
    await spaceOnTheNextFrame(session);

    // The window closes while the look is still held: the end waits for the
    // store, and meanwhile the loop answers the status item's host.
    await session.pressKey('r');
    await item.choose('Quit');
    await h.waitFor('the window to close', async () =>
      (await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(pid), '--name', '^Quillby$'], env))
        .stdout.trim() === '');
    assert.ok(h.isRunning(pid), 'the end waits for the held look');
    assert.equal(await item.title(), 'Quillby');
    assert.ok(h.isRunning(pid), 'the end still waits');

    // Let go, the looks finish and the program ends.
    await h.waitFor('the program to end', async () => {
      if (!ended) await releaseIfWaiting(lookGate);
      return !h.isRunning(pid);
    }, { timeoutMs: 30000 });
  });
