// A locked screen on private buses: python3-dbusmock's logind stands in for
// the system bus, and mock screen savers, the freedesktop one and GNOME's,
// sit on the session bus. With the option on, a focus waits while the screen
// is locked and runs on after; a break runs on; with the option off nothing
// pauses. A saver already active when Quillby starts holds the lock until
// that saver says otherwise.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import { dbusNames } from './dbus_names.mjs';
import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const { kLogind, kLogindPath, kLogindSession, kFreedesktopSaver, kFreedesktopSaverPath, kGnomeSaver, kGnomeSaverPath } =
  dbusNames;
const savers = [[kFreedesktopSaver, kFreedesktopSaverPath], [kGnomeSaver, kGnomeSaverPath]];
const sessionPath = `${kLogindPath}/session/auto`;

// A display, the mock logind and savers on private buses, and the
// automation build started on them, in a describe block's before hook; the
// savers named in `activeAtStart` answer GetActive with true.
function lockingDesktop({ activeAtStart = [] } = {}) {
  const fx = h.windowFixtures();
  const desk = { env: null, session: null };

  async function gdbus(bus, args) {
    const result = await h.run('gdbus', ['call', `--${bus}`, ...args], desk.env);
    assert.equal(result.code, 0, result.stderr);
    return result.stdout;
  }
  desk.logind = (method, ...args) => gdbus('system', ['--dest', kLogind, '--object-path', sessionPath,
    '--method', `${kLogindSession}.${method}`, ...args]);
  // A saver's own name is its interface too.
  desk.saverActive = ([name, path], active) => gdbus('session', ['--dest', name, '--object-path', path,
    '--method', 'org.freedesktop.DBus.Mock.EmitSignal', name, 'ActiveChanged', 'b', `[<${active}>]`]);
  // Once a saver has answered the shell's GetActive, its signals reach the
  // shell after that answer: both leave the mock on one connection.
  desk.asked = ([name, path]) => h.waitFor(`the shell to ask ${name}`, async () =>
    (await gdbus('session', ['--dest', name, '--object-path', path,
      '--method', 'org.freedesktop.DBus.Mock.GetCalls'])).includes("'GetActive'"));

  before(async () => {
    const home = fx.home();
    const systemBus = await fx.bus();
    const sessionBus = await fx.bus();
    const env = {
      ...h.appEnv(fx.display, home),
      DBUS_SYSTEM_BUS_ADDRESS: systemBus.address,
      DBUS_SESSION_BUS_ADDRESS: sessionBus.address,
    };
    desk.env = env;
    const mocks = [
      spawn(python, ['-m', 'dbusmock', '--template', 'logind'], { env, stdio: 'ignore' }),
      ...savers.map(([name, path]) => spawn(python, ['-m', 'dbusmock', '--session', name, path, name],
        { env, stdio: 'ignore' })),
    ];
    fx.cleanup(async () => {
      for (const mock of mocks) await h.stopProcess(mock);
    });
    await h.waitFor('the mock logind', () => h.busHasOwner(env, kLogind, 'system'));
    for (const [name] of savers) await h.waitFor(`the mock ${name}`, () => h.busHasOwner(env, name));
    await gdbus('system', ['--dest', kLogind, '--object-path', kLogindPath,
      '--method', 'org.freedesktop.DBus.Mock.AddSession', 'auto', 'seat0', '1000', 'tester', 'true']);
    for (const [name, path] of savers) {
      const answer = activeAtStart.includes(name) ? 'ret = True' : 'ret = False';
      await gdbus('session', ['--dest', name, '--object-path', path,
        '--method', 'org.freedesktop.DBus.Mock.AddMethod', name, 'GetActive', '', 'b', answer]);
    }
    ({ session: desk.session } = await fx.app(env));
  });

  // Starts the page again with these settings, and counts the lock messages
  // it hears from the shell, so that a test knows one has arrived.
  desk.restartWith = (settings) => h.restartPageWith(desk.session, settings, 'screen-lock');
  desk.state = () => desk.session.script(`return {
    label: document.querySelector('.phase-label').textContent,
    first: document.querySelector('.controls button').textContent,
    note: document.querySelector('.lock-note')?.textContent ?? null,
    locks: window.__heard };`);
  // Runs a lock change and waits until the page has heard it.
  desk.heard = async (change) => {
    const before = (await desk.state()).locks;
    await change();
    return h.waitFor('the page to hear the lock', async () => {
      const s = await desk.state();
      return s.locks > before ? s : null;
    });
  };
  desk.press = (key) => desk.session.pressKey(key);
  desk.script = (source) => desk.session.script(source);
  return desk;
}

describe('a locked screen', { skip: skip ?? false, timeout: 240000 }, () => {
  const { logind, saverActive, restartWith, state, heard, press, script } = lockingDesktop();

  test('with the option on, a focus waits for each kind of lock and runs on after', async () => {
    await restartWith({ pauseWhenLocked: true });
    await press(' ');
    assert.equal((await state()).first, 'PAUSE');
    const locks = [
      ['logind Lock and Unlock', () => logind('Lock'), () => logind('Unlock')],
      ['logind LockedHint', () => logind('SetLockedHint', 'true'), () => logind('SetLockedHint', 'false')],
      ...savers.map((saver) => [saver[0], () => saverActive(saver, true), () => saverActive(saver, false)]),
    ];
    for (const [name, lock, unlock] of locks) {
      const locked = await heard(lock);
      assert.deepEqual([locked.label, locked.first, locked.note], ['FOCUS', 'RESUME', 'PAUSED WHILE LOCKED'], name);
      const unlocked = await heard(unlock);
      assert.deepEqual([unlocked.label, unlocked.first, unlocked.note], ['FOCUS', 'PAUSE', 'PAUSED WHILE LOCKED'],
        name);
    }
    await press('r');
    assert.equal((await state()).note, null);
  });

  test('with the option on, a break runs on through a lock', async () => {
    await restartWith({ pauseWhenLocked: true });
    await press(' ');
    // The countdown takes off the seconds its clock says have passed.
    await script(`
      const now = performance.now.bind(performance);
      performance.now = () => now() + 25 * 60 * 1000;`);
    await h.waitFor('the break', async () => (await state()).label === 'BREAK');
    const locked = await heard(() => logind('Lock'));
    assert.deepEqual([locked.label, locked.first, locked.note], ['BREAK', 'PAUSE', null]);
    await heard(() => logind('Unlock'));
    await press('r');
  });

  test('with the option off, nothing pauses', async () => {
    await restartWith({ pauseWhenLocked: false });
    await press(' ');
    const locked = await heard(() => logind('Lock'));
    assert.deepEqual([locked.label, locked.first, locked.note], ['FOCUS', 'PAUSE', null]);
    await heard(() => logind('Unlock'));
    await press('r');
  });
});

describe("a screen that GNOME's saver has locked when Quillby starts", { skip: skip ?? false, timeout: 240000 }, () => {
  const gnome = savers.find(([name]) => name === kGnomeSaver);
  const { logind, saverActive, asked, restartWith, heard, press } = lockingDesktop({ activeAtStart: [kGnomeSaver] });

  // The page was not there to hear the lock at start; it hears the unlock,
  // and from then on each lock pauses a focus and each unlock ends the pause.
  test("GNOME's ActiveChanged(false) unlocks it", async () => {
    await asked(gnome);
    await restartWith({ pauseWhenLocked: true });
    await press(' ');
    const unlocked = await heard(() => saverActive(gnome, false));
    assert.deepEqual([unlocked.label, unlocked.first, unlocked.note], ['FOCUS', 'PAUSE', null]);
    const locked = await heard(() => logind('Lock'));
    assert.deepEqual([locked.label, locked.first, locked.note], ['FOCUS', 'RESUME', 'PAUSED WHILE LOCKED']);
    const resumed = await heard(() => logind('Unlock'));
    assert.deepEqual([resumed.label, resumed.first, resumed.note], ['FOCUS', 'PAUSE', 'PAUSED WHILE LOCKED']);
    await press('r');
  });
});
