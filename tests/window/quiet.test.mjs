// The desktop's other notifications held back during a focus, on a private
// session bus, for each desktop's own mechanism: GNOME's show-banners in a
// keyfile GSettings backend in the test's own folder, a notification server
// with Inhibit, dunst's paused state and xfce4-notifyd's do-not-disturb in
// xfconf, each a python3-dbusmock mock. The desktop is quiet while a focus
// runs and back as it was after a pause, a reset, a completion and SIGTERM;
// after a kill -9 the next start puts it back; a user's change wins.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const kMock = 'org.freedesktop.DBus.Mock';
const kNotifications = 'org.freedesktop.Notifications';
const kNotificationsPath = '/org/freedesktop/Notifications';
const kProperties = 'org.freedesktop.DBus.Properties';

async function gdbus(env, args) {
  const result = await h.run('gdbus', ['call', '--session', ...args], env);
  assert.equal(result.code, 0, result.stderr);
  return result.stdout;
}

// Starts a dbusmock on the test's bus, and adds its methods and properties.
async function mock(fx, env, name, path, iface, { methods = [], properties = [] } = {}) {
  const child = spawn(python, ['-m', 'dbusmock', '--session', name, path, iface], { env, stdio: 'ignore' });
  fx.cleanup(() => h.stopProcess(child));
  await h.waitFor(`the mock ${name}`, () => h.busHasOwner(env, name));
  const call = (method, ...args) => gdbus(env, ['--dest', name, '--object-path', path, '--method', method, ...args]);
  for (const [method, inSig, outSig, code] of methods) await call(`${kMock}.AddMethod`, iface, method, inSig, outSig, code);
  for (const [property, value] of properties) await call(`${kMock}.AddProperty`, iface, property, value);
  return call;
}

// Each mechanism: what the test's bus and environment need, how the desktop
// reads (true when quiet), and how the user changes it.
const mechanisms = [
  {
    name: "GNOME's show-banners",
    async setup(fx, env) {
      Object.assign(env, { GSETTINGS_BACKEND: 'keyfile', XDG_CURRENT_DESKTOP: 'GNOME' });
      const gsettings = (...args) => h.run('gsettings', [...args], env);
      assert.equal((await gsettings('set', 'org.gnome.desktop.notifications', 'show-banners', 'true')).code, 0);
      return {
        quiet: async () =>
          (await gsettings('get', 'org.gnome.desktop.notifications', 'show-banners')).stdout.trim() === 'false',
        userSets: (quiet) => gsettings('set', 'org.gnome.desktop.notifications', 'show-banners', String(!quiet)),
      };
    },
  },
  {
    name: "the server's Inhibit",
    // An inhibition is the program's own: the user has nothing to change.
    userChanges: false,
    // The server lifts an inhibition when its holder's connection closes.
    endsWithProgram: true,
    async setup(fx, env) {
      const call = await mock(fx, env, kNotifications, kNotificationsPath, kNotifications, {
        methods: [
          ['Inhibit', 'ssa{sv}', 'u', 'ret = 7'],
          ['UnInhibit', 'u', '', ''],
          ['Notify', 'susssasa{sv}i', 'u', 'ret = 1'],
          ['GetServerInformation', '', 'ssss', 'ret = ("Plasma", "KDE", "6", "1.2")'],
          ['GetCapabilities', '', 'as', 'ret = ["body", "inhibitions"]'],
        ],
      });
      return {
        // As a server does, an inhibition lasts while its holder runs: only
        // the calls of the program running now count.
        quiet: async (app) => {
          const calls = (await call(`${kMock}.GetCalls`)).slice(app.callsBefore);
          const held = (calls.match(/'Inhibit'/g) ?? []).length > (calls.match(/'UnInhibit'/g) ?? []).length;
          return held && h.isRunning(app.pid);
        },
        started: async (app) => {
          app.callsBefore = (await call(`${kMock}.GetCalls`)).length - 4;
        },
      };
    },
  },
  {
    name: "dunst's paused",
    async setup(fx, env) {
      const call = await mock(fx, env, kNotifications, kNotificationsPath, 'org.dunstproject.cmd0', {
        properties: [['paused', '<false>']],
      });
      return {
        quiet: async () =>
          (await call(`${kProperties}.Get`, 'org.dunstproject.cmd0', 'paused')).includes('true'),
        userSets: (quiet) => call(`${kProperties}.Set`, 'org.dunstproject.cmd0', 'paused', `<${quiet}>`),
      };
    },
  },
  {
    name: "xfce4-notifyd's do-not-disturb",
    async setup(fx, env) {
      await mock(fx, env, kNotifications, kNotificationsPath, kNotifications, {
        methods: [['GetServerInformation', '', 'ssss', 'ret = ("Xfce Notify Daemon", "Xfce", "0.8", "1.2")']],
      });
      const store = "if not hasattr(self, 'xf'): self.xf = {}\n";
      const call = await mock(fx, env, 'org.xfce.Xfconf', '/org/xfce/Xfconf', 'org.xfce.Xfconf', {
        methods: [
          ['GetProperty', 'ss', 'v', `${store}key = args[0] + args[1]\n` +
            "if key not in self.xf: raise dbus.exceptions.DBusException('none', name='org.xfce.Xfconf.Error.PropertyNotFound')\n" +
            'ret = self.xf[key]'],
          ['SetProperty', 'ssv', '', `${store}self.xf[args[0] + args[1]] = args[2]\n` +
            "self.EmitSignal('org.xfce.Xfconf', 'PropertyChanged', 'ssv', [args[0], args[1], args[2]])"],
        ],
      });
      const get = async () => {
        const result = await h.run('gdbus', ['call', '--session', '--dest', 'org.xfce.Xfconf', '--object-path',
          '/org/xfce/Xfconf', '--method', 'org.xfce.Xfconf.GetProperty', 'xfce4-notifyd', '/do-not-disturb'], env);
        return result.code === 0 && result.stdout.includes('true');
      };
      return {
        quiet: get,
        userSets: (quiet) => call('org.xfce.Xfconf.SetProperty', 'xfce4-notifyd', '/do-not-disturb', `<${quiet}>`),
      };
    },
  },
];

for (const mechanism of mechanisms) {
  describe(`quiet notifications through ${mechanism.name}`, { skip: skip ?? false, timeout: 240000 }, () => {
    const fx = h.windowFixtures();
    let env;
    let home;
    let desktop;
    let app;

    before(async () => {
      home = fx.home();
      const bus = await fx.bus();
      env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
      desktop = await mechanism.setup(fx, env);
    });

    // The automation build, the option on, and the pid of the program.
    async function start() {
      const callsBefore = { callsBefore: 0 };
      await desktop.started?.(callsBefore);
      app = { ...(await fx.app(env)), ...callsBefore };
      await app.session.script(
        'window.__leaving = true; localStorage.setItem("quillby-settings", arguments[0]); location.reload();',
        [JSON.stringify({ quietDuringFocus: true })]);
      await h.waitFor('the page to start again', () =>
        app.session.script("return !window.__leaving && document.querySelectorAll('#root .crt-screen').length === 1;"));
      app.pid = await h.waitFor('the program', () =>
        h.childrenOf(app.driver.child.pid).find((c) => c.comm.startsWith('quillby') && h.isRunning(c.pid))?.pid);
    }
    const quietIs = (expected, what) =>
      h.waitFor(what, async () => (await desktop.quiet(app)) === expected);
    // The controls as the page's own buttons: START, PAUSE or RESUME, and
    // RESET (the keys are the window tests' subject elsewhere).
    const press = (key) => app.session.script(
      `document.querySelectorAll('.controls button')[${key === 'r' ? 1 : 0}].click();`);
    const record = () => join(home.env.XDG_DATA_HOME, 'quillby', 'quiet-desktop.json');
    async function stopWith(signal) {
      process.kill(app.pid, signal);
      await h.waitFor('the program to end', () => !h.isRunning(app.pid));
      await app.session.delete().catch(() => {});
      await app.driver.stop();
    }

    test('quiet while a focus runs; a pause, a reset and a completion put it back', async () => {
      await start();
      assert.equal(await desktop.quiet(app), false, 'before the focus');
      await press(' ');
      await quietIs(true, 'quiet during the focus');
      await press(' ');
      await quietIs(false, 'back after the pause');
      await press(' ');
      await quietIs(true, 'quiet again on the resume');
      await press('r');
      await quietIs(false, 'back after the reset');
      await press(' ');
      await quietIs(true, 'quiet in the next focus');
      // The countdown takes off the seconds its clock says have passed.
      await app.session.script(`
        const now = performance.now.bind(performance);
        performance.now = () => now() + 25 * 60 * 1000;`);
      await h.waitFor('the break', () => app.session.script(
        "return document.querySelector('.phase-label').textContent === 'BREAK';"));
      await quietIs(false, 'back after the completion');
      assert.equal(existsSync(record()), false, 'no record left');
      await press('r');
      await stopWith('SIGTERM');
    });

    test('SIGTERM during a focus puts it back; after a kill -9 the next start does', async () => {
      await start();
      await press(' ');
      await quietIs(true, 'quiet during the focus');
      await stopWith('SIGTERM');
      await quietIs(false, 'back after SIGTERM');

      await start();
      await press(' ');
      await quietIs(true, 'quiet during the focus');
      await stopWith('SIGKILL');
      if (!mechanism.endsWithProgram) {
        assert.equal(await desktop.quiet(app), true, 'a kill leaves it quiet');
        assert.equal(existsSync(record()), true, 'with the record of it');
      }
      await start();
      await quietIs(false, 'back at the next start');
      assert.equal(existsSync(record()), false);
      await stopWith('SIGTERM');
    });

    test("the user's change during a focus wins", { skip: mechanism.userChanges === false && 'nothing for the user to change' },
      async () => {
        await start();
        await press(' ');
        await quietIs(true, 'quiet during the focus');
        await desktop.userSets(false);
        await h.waitFor('the record dropped', () => !existsSync(record()));
        await desktop.userSets(true);
        await press(' ');
        // Quiet by the user's own hand now: the pause leaves it so.
        assert.equal(await desktop.quiet(app), true);
        await press('r');
        await stopWith('SIGTERM');
        assert.equal(await desktop.quiet(app), true);
        await desktop.userSets(false);
      });
  });
}
