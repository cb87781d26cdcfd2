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

// The server's Notify, as the desktop's server would take it: each notice
// is kept with whether the desktop was held quiet when it came (`quietNow`,
// Python over the mock's `self`) and whether it was marked urgent, which the
// servers of GNOME, Plasma and Xfce show through their quiet.
function noticeMethods(quietNow) {
  const keep = "if not hasattr(self, 'notices'): self.notices = []\n";
  return [
    ['Notify', 'susssasa{sv}i', 'u', `${keep}import os, subprocess\nquiet = bool(${quietNow})\n` +
      "urgent = int(args[6].get('urgency', 1)) == 2\n" +
      "self.notices.append('%s|%s|%s' % (args[3], quiet, urgent))\nret = len(self.notices)"],
    ['Notices', '', 'as', `${keep}ret = self.notices`],
  ];
}

// Python that asks, from inside a mock, what a command prints.
const printed = (command) => `subprocess.run(${JSON.stringify(command)}, capture_output=True, text=True).stdout`;

// Each mechanism: what the test's bus and environment need, how the desktop
// reads (true when quiet), how the user changes it, and the notices its
// notification server received.
const mechanisms = [
  {
    name: "GNOME's show-banners",
    async setup(fx, env) {
      Object.assign(env, { GSETTINGS_BACKEND: 'keyfile', XDG_CURRENT_DESKTOP: 'GNOME' });
      const gsettings = (...args) => h.run('gsettings', [...args], env);
      assert.equal((await gsettings('set', 'org.gnome.desktop.notifications', 'show-banners', 'true')).code, 0);
      // The shell's own server, which has no Inhibit.
      const server = await mock(fx, env, kNotifications, kNotificationsPath, kNotifications, {
        methods: [
          ['GetServerInformation', '', 'ssss', 'ret = ("gnome-shell", "GNOME", "43", "1.2")'],
          // The keyfile itself, read at once as the shell would know it.
          ...noticeMethods("'show-banners=false' in open(os.path.join(os.environ['XDG_CONFIG_HOME'], " +
            "'glib-2.0', 'settings', 'keyfile')).read()"),
        ],
      });
      return {
        server,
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
          ['Inhibit', 'ssa{sv}', 'u', "self.held = getattr(self, 'held', 0) + 1\nret = 7"],
          ['UnInhibit', 'u', '', "self.held = getattr(self, 'held', 0) - 1"],
          ...noticeMethods("getattr(self, 'held', 0) > 0"),
          ['GetServerInformation', '', 'ssss', 'ret = ("Plasma", "KDE", "6", "1.2")'],
          ['GetCapabilities', '', 'as', 'ret = ["body", "inhibitions"]'],
        ],
      });
      return {
        server: call,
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
      // dunst keeps what comes while it is paused, urgent or not, and shows
      // it when the pause ends.
      for (const [method, inSig, outSig, code] of noticeMethods("self.props['org.dunstproject.cmd0']['paused']")) {
        await call(`${kMock}.AddMethod`, kNotifications, method, inSig, outSig, code);
      }
      return {
        server: call,
        quiet: async () =>
          (await call(`${kProperties}.Get`, 'org.dunstproject.cmd0', 'paused')).includes('true'),
        userSets: (quiet) => call(`${kProperties}.Set`, 'org.dunstproject.cmd0', 'paused', `<${quiet}>`),
      };
    },
  },
  {
    name: "xfce4-notifyd's do-not-disturb",
    async setup(fx, env) {
      const server = await mock(fx, env, kNotifications, kNotificationsPath, kNotifications, {
        methods: [
          ['GetServerInformation', '', 'ssss', 'ret = ("Xfce Notify Daemon", "Xfce", "0.8", "1.2")'],
          ...noticeMethods(`'true' in ${printed(['gdbus', 'call', '--session', '--dest', 'org.xfce.Xfconf',
            '--object-path', '/org/xfce/Xfconf', '--method', 'org.xfce.Xfconf.GetProperty', 'xfce4-notifyd',
            '/do-not-disturb'])}`),
        ],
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
        server,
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
    async function start(settings = {}) {
      const callsBefore = { callsBefore: 0 };
      await desktop.started?.(callsBefore);
      app = { ...(await fx.app(env)), ...callsBefore };
      await app.session.script(
        'window.__leaving = true; localStorage.setItem("quillby-settings", arguments[0]); location.reload();',
        [JSON.stringify({ quietDuringFocus: true, ...settings })]);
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

    // The page's clock moved on by whole minutes: the countdown takes off
    // the seconds its clock says have passed.
    const skipMinutes = (minutes) => app.session.script(`
      if (window.__skipped === undefined) {
        window.__skipped = 0;
        const now = performance.now.bind(performance);
        performance.now = () => now() + window.__skipped;
      }
      window.__skipped += arguments[0] * 60 * 1000;`, [minutes]);
    const phaseIs = (label) => h.waitFor(`the phase ${label}`, () => app.session.script(
      'return document.querySelector(".phase-label").textContent === arguments[0];', [label]));
    // What the server received: each notice's title, whether the desktop was
    // held quiet when it came, and whether it was marked urgent.
    async function notices() {
      const list = await desktop.server(`${kNotifications}.Notices`);
      return [...list.matchAll(/'([^'|]*)\|(True|False)\|(True|False)'/g)]
        .map(([, title, quiet, urgent]) => ({ title, quiet: quiet === 'True', urgent: urgent === 'True' }));
    }
    const noticeNamed = (title) => h.waitFor(`the notice "${title}"`, async () =>
      (await notices()).find((n) => n.title === title));

    test("Quillby's own phase-end notices reach the user through the hold", async () => {
      await start({ autoStartFocus: true, shortBreakMinutes: 1 });
      // The notices are for a user who is not looking at the window.
      await app.session.script('document.hasFocus = () => false;');
      await press(' ');
      await quietIs(true, 'quiet during the focus');
      await skipMinutes(25);
      await phaseIs('BREAK');
      const focusEnd = await noticeNamed('Focus complete');
      // It comes as the hold ends: where the desktop was still quiet, it is
      // urgent, which the servers show through; dunst shows it on the
      // pause's end, which follows.
      if (focusEnd.quiet) assert.equal(focusEnd.urgent, true, 'a notice through the hold is urgent');
      await quietIs(false, 'back in the break');

      await skipMinutes(1);
      await phaseIs('FOCUS');
      // This one may meet the next focus's hold. dunst keeps it, urgent or
      // not, until that pause ends.
      const breakEnd = await noticeNamed('Break over');
      if (breakEnd.quiet) assert.equal(breakEnd.urgent, true, 'a notice through the hold is urgent');
      await quietIs(true, 'quiet in the focus that started by itself');
      await press('r');
      await quietIs(false, 'back after the reset');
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
