// Shared by the status icon's test files: a mock StatusNotifierWatcher on a
// private session bus, the item as a host reads it, the dock's progress
// signals, and the program started on such a bus.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { dbusNames } from './dbus_names.mjs';
import * as h from './window_harness.mjs';

const python = '/usr/bin/python3';
const watcherName = dbusNames.kWatcher;
const watcher = ['--session', '--dest', watcherName, '--object-path', dbusNames.kWatcherPath];
const itemInterface = dbusNames.kItemInterface;

export async function gdbus(env, args) {
  const result = await h.run('gdbus', ['call', '--session', ...args], env);
  assert.equal(result.code, 0, result.stderr);
  return result.stdout;
}

// python3-dbusmock as a StatusNotifierWatcher with a host, which records
// the items that register.
export async function startWatcher(env) {
  const template = join(dirname(fileURLToPath(import.meta.url)), 'status_notifier_watcher.py');
  const mock = spawn(python, ['-m', 'dbusmock', '--session', '--template', template],
    { env, stdio: ['ignore', 'pipe', 'ignore'] });
  // The mock logs each call it takes, a line each.
  let hostQuestions = 0;
  mock.stdout.on('data', (chunk) => {
    hostQuestions += String(chunk).split('.IsStatusNotifierHostRegistered').length - 1;
  });
  await h.waitFor('the mock watcher', () => h.busHasOwner(env, watcherName));
  const mockCall = (method, ...args) => gdbus(env, [...watcher, '--method', `org.freedesktop.DBus.Mock.${method}`, ...args]);
  return {
    // The service names of the items that registered.
    async items() {
      const calls = await mockCall('GetCalls');
      return [...calls.matchAll(/'RegisterStatusNotifierItem', \[<'([^']+)'>\]/g)].map((m) => m[1]);
    },
    // How many times the watcher was asked whether a host is there.
    hostQuestions: () => hostQuestions,
    // The host goes or comes, as a panel that ends or starts.
    async setHost(present) {
      await mockCall('UpdateProperties', watcherName, `{'IsStatusNotifierHostRegistered': <${present}>}`);
      await mockCall('EmitSignal', watcherName,
        present ? 'StatusNotifierHostRegistered' : 'StatusNotifierHostUnregistered', '', '[]');
    },
    stop: () => h.stopProcess(mock),
  };
}

// The item as a host reads it.
export function itemOf(env, name) {
  const property = async (key) => gdbus(env, ['--dest', name, '--object-path', dbusNames.kItemPath,
    '--method', 'org.freedesktop.DBus.Properties.Get', itemInterface, key]);
  const menuPath = dbusNames.kItemMenuPath;
  return {
    async tooltip() {
      return /^\(<\('', @a\(iiay\) \[\], '([^']*)', ''\)>,\)/.exec(await property('ToolTip'))?.[1];
    },
    async label() {
      return /^\(<'([^']*)'>,\)/.exec(await property('XAyatanaLabel'))?.[1];
    },
    async title() {
      return /^\(<'([^']*)'>,\)/.exec(await property('Title'))?.[1];
    },
    // The smallest picture's cells, as "rrggbb" for each opaque one.
    async iconColours() {
      const text = await property('IconPixmap');
      const first = /\((\d+), (\d+), \[byte ([^\]]*)\]\)/.exec(text);
      assert.ok(first, text.slice(0, 200));
      const bytes = first[3].split(', ').map(Number);
      const colours = new Set();
      for (let i = 0; i + 3 < bytes.length; i += 4) {
        if (bytes[i] === 0xff) colours.add(bytes.slice(i + 1, i + 4).map((b) => b.toString(16).padStart(2, '0')).join(''));
      }
      return { size: Number(first[1]), colours };
    },
    // The menu's entries by label, with whether they show and can be chosen.
    async menu() {
      const layout = await gdbus(env, ['--dest', name, '--object-path', menuPath,
        '--method', 'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]']);
      const entries = {};
      for (const m of layout.matchAll(/<\((\d+), \{([^}]*)\}, @av \[\]\)>/g)) {
        const label = /'label': <'([^']*)'>/.exec(m[2])?.[1];
        if (label) {
          entries[label] = { id: Number(m[1]), visible: !/'visible': <false>/.test(m[2]),
            enabled: !/'enabled': <false>/.test(m[2]) };
        }
      }
      return entries;
    },
    async choose(label) {
      const entry = (await this.menu())[label];
      assert.ok(entry?.visible, `${label} is in the menu`);
      await gdbus(env, ['--dest', name, '--object-path', menuPath, '--method', 'com.canonical.dbusmenu.Event',
        '--', String(entry.id), 'clicked', '<0>', '0']);
    },
  };
}

// Every LauncherEntry signal on the bus, as the dock would hear it.
export function recordLauncherEntry(env) {
  const monitor = spawn('dbus-monitor', ['--session', `interface='${dbusNames.kLauncherInterface}'`],
    { env, stdio: ['ignore', 'pipe', 'ignore'] });
  let text = '';
  monitor.stdout.on('data', (chunk) => {
    text += chunk;
  });
  return {
    updates() {
      return text.split(/\nsignal /).slice(1).filter((s) => s.includes('member=Update')).map((s) => ({
        app: /string "(application:\/\/[^"]+)"/.exec(s)?.[1],
        progress: Number(/string "progress"\s+variant\s+double ([\d.e+-]+)/.exec(s)?.[1]),
        visible: /string "progress-visible"\s+variant\s+boolean (true|false)/.exec(s)?.[1] === 'true',
      }));
    },
    stop: () => h.stopProcess(monitor),
  };
}


// The helpers of a describe block over its fixtures `fx`: the program's
// environment on a bus (or none), the automation build with its page up, a
// bus with a watcher, the first item to register, and the page's clock and
// first control.
export function statusHelpers(fx) {
  function appEnv(bus, home = fx.home()) {
    const env = h.appEnv(fx.display, home);
    if (bus) env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    return { env, home };
  }

  async function openApp(bus, home, more = {}) {
    const { env } = appEnv(bus, home);
    Object.assign(env, more);
    return { env, ...(await fx.app(env)) };
  }

  async function busWithWatcher() {
    const bus = await fx.bus();
    const found = await startWatcher(bus.env);
    fx.cleanup(() => found.stop());
    return { bus, watcher: found };
  }

  const registered = (found) => h.waitFor('the item to register', async () => (await found.items())[0] ?? null);
  const screen = (session) => session.script(
    "return [document.querySelector('.timer-display').textContent, document.querySelector('.controls button').textContent];");
  return { appEnv, openApp, busWithWatcher, registered, screen };
}
