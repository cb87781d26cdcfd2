// The user away from the desk, on a private session bus: python3-dbusmock
// stands in for GNOME's idle monitor, whose watches tell the absence and the
// return, and for org.freedesktop.ScreenSaver, which is asked. With the
// option on, a focus stops as of the moment input stopped and runs on when
// input returns; the monitor is never asked each second.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import { dbusNames } from './dbus_names.mjs';
import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const { kMutterIdleMonitor, kMutterIdleMonitorPath, kFreedesktopSaver, kFreedesktopSaverPath } = dbusNames;
const kMock = 'org.freedesktop.DBus.Mock';

// A mock on its own bus, its methods added, and the app started against it.
async function startWith(fx, name, path, methods) {
  const home = fx.home();
  const bus = await fx.bus();
  const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
  const mock = spawn(python, ['-m', 'dbusmock', '--session', name, path, name], { env, stdio: 'ignore' });
  fx.cleanup(() => h.stopProcess(mock));
  await h.waitFor(`the mock ${name}`, () => h.busHasOwner(env, name));
  const gdbus = async (method, ...args) => {
    const result = await h.run('gdbus', ['call', '--session', '--dest', name, '--object-path', path,
      '--method', `${kMock}.${method}`, ...args], env);
    assert.equal(result.code, 0, result.stderr);
    return result.stdout;
  };
  for (const [method, inSig, outSig, code] of methods) await gdbus('AddMethod', name, method, inSig, outSig, code);
  const { session } = await fx.app(env);
  return { session, gdbus };
}

// The methods called on the mock so far, with their arguments as gdbus
// prints them.
async function calls(gdbus) {
  const text = await gdbus('GetCalls');
  return [...text.matchAll(/\((?:uint64 )?\d+, '(\w+)', (?:@av )?\[([^\]]*)\]\)/g)]
    .map((m) => ({ method: m[1], args: m[2] }));
}

// Starts the page again with these settings, and counts the away messages
// it hears from the shell.
const restartWith = (session, settings) => h.restartPageWith(session, settings, 'away');

const state = (session) => session.script(`return {
  label: document.querySelector('.phase-label').textContent,
  clock: document.querySelector('.timer-display').textContent,
  first: document.querySelector('.controls button').textContent,
  note: document.querySelector('.away-note')?.textContent ?? null,
  heard: window.__heard };`);

async function heard(session, change) {
  const before = (await state(session)).heard;
  await change();
  return h.waitFor('the page to hear the shell', async () => {
    const s = await state(session);
    return s.heard > before ? s : null;
  });
}

describe('away from the desk, told by the idle monitor', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();
  let session;
  let gdbus;

  before(async () => {
    ({ session, gdbus } = await startWith(fx, kMutterIdleMonitor, kMutterIdleMonitorPath, [
      ['GetIdletime', '', 't', 'ret = 1000'],
      ['AddIdleWatch', 't', 'u', 'ret = 1'],
      ['AddUserActiveWatch', '', 'u', 'ret = 2'],
      ['RemoveWatch', 'u', '', ''],
    ]));
  });
  const fire = (id) => gdbus('EmitSignal', kMutterIdleMonitor, 'WatchFired', 'u', `[<uint32 ${id}>]`);
  const called = async (method) => (await calls(gdbus)).filter((c) => c.method === method);

  test('a focus stops while away, with the away time off the clock, and runs on at the return', async () => {
    await restartWith(session, { pauseWhenAway: true, awayMinutes: 5 });
    await session.script("document.querySelector('.controls button').click();");
    assert.equal((await state(session)).first, 'PAUSE');
    const watch = await h.waitFor('the idle watch', async () => (await called('AddIdleWatch')).at(-1));
    assert.equal(watch.args, '<uint64 300000>');
    await h.waitFor('a second of focus', async () => (await state(session)).clock !== '25:00');

    const away = await heard(session, () => fire(1));
    // Input stopped five minutes ago, before this focus began: all of it
    // goes back.
    assert.deepEqual([away.label, away.clock, away.first, away.note], ['FOCUS', '25:00', 'RESUME', 'PAUSED: AWAY']);
    await h.waitFor('the watch for the return', async () => (await called('AddUserActiveWatch')).length > 0);
    const back = await heard(session, () => fire(2));
    assert.deepEqual([back.label, back.first, back.note], ['FOCUS', 'PAUSE', null]);
  });

  test('over a run the monitor is asked once per watch, never each second', async () => {
    const before = (await calls(gdbus)).length;
    const start = Date.now();
    // Six seconds of a running focus: a query each second would show.
    await h.waitFor('six seconds', async () => Date.now() - start >= 6000, { intervalMs: 500 });
    assert.deepEqual((await calls(gdbus)).slice(before), []);
    assert.ok((await called('GetIdletime')).length <= 3, 'asked only as each watch began');
    await session.script("document.querySelectorAll('.controls button')[1].click();");
  });

  test('with the option off the monitor is not asked at all', async () => {
    await restartWith(session, { pauseWhenAway: false });
    const before = (await calls(gdbus)).length;
    await session.script("document.querySelector('.controls button').click();");
    await h.waitFor('a second of focus', async () => (await state(session)).clock !== '25:00');
    const away = await heard(session, async () => {
      await fire(1);
      // A message the page ignores still counts as heard: it comes through.
      await session.script("window.quillbyShell('away', '{\"away\":true,\"idleMs\":300000}');");
    });
    assert.deepEqual([away.first, away.note], ['PAUSE', null]);
    // The shell's watch of the first test may be stopped; nothing new starts.
    assert.deepEqual((await calls(gdbus)).slice(before).filter((c) => c.method !== 'RemoveWatch'), []);
    await session.script("document.querySelectorAll('.controls button')[1].click();");
  });
});

describe('away from the desk, asked of the screen saver', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();
  let session;

  before(async () => {
    ({ session } = await startWith(fx, kFreedesktopSaver, kFreedesktopSaverPath, [
      ['GetSessionIdleTime', '', 'u', 'ret = 400000'],
    ]));
  });

  test('an absence already under way when the focus starts stops it', async () => {
    await restartWith(session, { pauseWhenAway: true, awayMinutes: 5 });
    const away = await heard(session, () => session.script("document.querySelector('.controls button').click();"));
    assert.deepEqual([away.label, away.clock, away.first, away.note], ['FOCUS', '25:00', 'RESUME', 'PAUSED: AWAY']);
  });
});
