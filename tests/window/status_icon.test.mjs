// The countdown outside the window, on a private session bus: the status
// icon registers with a mock StatusNotifierWatcher, shows the time, and its
// menu drives the page; the dock hears the progress; without a watcher or a
// bus nothing fails and nothing is printed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const watcherName = 'org.kde.StatusNotifierWatcher';
const watcher = ['--session', '--dest', watcherName, '--object-path', '/StatusNotifierWatcher'];
const itemInterface = 'org.kde.StatusNotifierItem';

// A session bus of the test's own.
async function startBus() {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((resolveAddress, reject) => {
    let text = '';
    daemon.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveAddress(text.trim());
    });
    daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
  });
  return { address, env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address }, stop: () => h.stopProcess(daemon) };
}

async function gdbus(env, args) {
  const result = await h.run('gdbus', ['call', '--session', ...args], env);
  assert.equal(result.code, 0, result.stderr);
  return result.stdout;
}

// python3-dbusmock as a StatusNotifierWatcher with a host, which records
// the items that register.
async function startWatcher(env) {
  const template = join(dirname(fileURLToPath(import.meta.url)), 'status_notifier_watcher.py');
  const mock = spawn(python, ['-m', 'dbusmock', '--session', '--template', template], { env, stdio: 'ignore' });
  await h.waitFor('the mock watcher', async () =>
    (await h.run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.NameHasOwner', watcherName], env)).stdout.includes('true'));
  const mockCall = (method, ...args) => gdbus(env, [...watcher, '--method', `org.freedesktop.DBus.Mock.${method}`, ...args]);
  return {
    // The service names of the items that registered.
    async items() {
      const calls = await mockCall('GetCalls');
      return [...calls.matchAll(/'RegisterStatusNotifierItem', \[<'([^']+)'>\]/g)].map((m) => m[1]);
    },
    stop: () => h.stopProcess(mock),
  };
}

// The item as a host reads it.
function itemOf(env, name) {
  const property = async (key) => gdbus(env, ['--dest', name, '--object-path', '/StatusNotifierItem',
    '--method', 'org.freedesktop.DBus.Properties.Get', itemInterface, key]);
  const menuPath = '/StatusNotifierItem/Menu';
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
    // The menu's entries by label, with whether they show.
    async menu() {
      const layout = await gdbus(env, ['--dest', name, '--object-path', menuPath,
        '--method', 'com.canonical.dbusmenu.GetLayout', '--', '0', '-1', '[]']);
      const entries = {};
      for (const m of layout.matchAll(/<\((\d+), \{([^}]*)\}, @av \[\]\)>/g)) {
        const label = /'label': <'([^']*)'>/.exec(m[2])?.[1];
        if (label) entries[label] = { id: Number(m[1]), visible: !/'visible': <false>/.test(m[2]) };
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
function recordLauncherEntry(env) {
  const monitor = spawn('dbus-monitor', ['--session', "interface='com.canonical.Unity.LauncherEntry'"],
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

describe('status icon and dock progress', { skip: skip ?? false, timeout: 300000 }, () => {
  let display;
  const homes = [];
  const cleanups = [];

  before(async () => {
    display = await h.startDisplay();
  });

  after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
    await display?.stop();
    for (const home of homes) home.remove();
  });

  function appEnv(bus, home = h.makeHome()) {
    if (!homes.includes(home)) homes.push(home);
    const env = h.appEnv(display, home);
    if (bus) env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    return { env, home };
  }

  async function openApp(bus, home) {
    const { env } = appEnv(bus, home);
    const driver = await h.Driver.start(env);
    cleanups.push(() => driver.stop());
    const session = await driver.newSession(h.automationBinary);
    cleanups.push(() => session.delete().catch(() => {}));
    await session.waitForUi();
    return { env, driver, session };
  }

  async function busWithWatcher() {
    const bus = await startBus();
    cleanups.push(() => bus.stop());
    const found = await startWatcher(bus.env);
    cleanups.push(() => found.stop());
    return { bus, watcher: found };
  }

  const registered = (found) => h.waitFor('the item to register', async () => (await found.items())[0] ?? null);
  const screen = (session) => session.script(
    "return [document.querySelector('.timer-display').textContent, document.querySelector('.controls button').textContent];");

  test('the item shows the countdown and its menu drives the page', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const dock = recordLauncherEntry(bus.env);
    cleanups.push(() => dock.stop());
    const { session } = await openApp(bus);
    const item = itemOf(bus.env, await registered(found));

    assert.equal(await item.title(), 'Quillby');
    await h.waitFor('the ready status', async () => (await item.tooltip()) === 'Ready · 25:00');
    assert.equal(await item.label(), '25:00');
    const menu = await item.menu();
    assert.deepEqual(Object.keys(menu), ['Start', 'Pause', 'Resume', 'Reset', 'Show Quillby', 'Quit']);
    assert.deepEqual(Object.values(menu).map((e) => e.visible), [true, false, false, true, true, true]);
    const still = await item.iconColours();
    assert.equal(still.colours.has('ffb74d'), false, 'the still cat carries no focus colour');

    await item.choose('Start');
    await h.waitFor('the page to start', async () => (await screen(session))[1] === 'PAUSE');
    const tooltip = await h.waitFor('a running focus in the tooltip', async () => {
      const t = await item.tooltip();
      return /^Focus · 24:5\d left$/.test(t) ? t : null;
    });
    const clock = (await screen(session))[0];
    const label = await item.label();
    assert.match(label, /^24:5\d$/);
    assert.ok(tooltip.includes(label) || tooltip.includes(clock), `${tooltip} / ${label} / ${clock}`);
    const icon = await item.iconColours();
    assert.equal(icon.size, 16);
    assert.ok(icon.colours.has('ffb74d'), 'the minutes in the focus colour');
    assert.deepEqual((await item.menu()).Pause.visible, true);

    // The shell counts the seconds itself: over several seconds its label
    // reads what the screen shows, sampled between two looks at the screen.
    for (let i = 0; i < 6; i++) {
      const [before] = await screen(session);
      const shown = await item.label();
      const [afterwards] = await screen(session);
      assert.ok(shown === before || shown === afterwards, `label ${shown}, screen ${before} then ${afterwards}`);
      await delay(400);
    }

    const progress = await h.waitFor('the dock to hear the focus', async () =>
      dock.updates().find((u) => u.visible) ?? null);
    assert.equal(progress.app, 'application://app.quillby.Quillby.desktop');
    assert.ok(progress.progress >= 0 && progress.progress < 0.02, `${progress.progress}`);

    await item.choose('Pause');
    await h.waitFor('the page to pause', async () => (await screen(session))[1] === 'RESUME');
    await h.waitFor('the paused tooltip', async () => /, paused$/.test(await item.tooltip()));
    await h.waitFor('the dock to hide the progress', async () => dock.updates().at(-1)?.visible === false);
    const paused = (await screen(session))[0];
    await item.choose('Resume');
    await h.waitFor('the page to resume', async () => (await screen(session))[1] === 'PAUSE');
    await item.choose('Reset');
    await h.waitFor('the page to reset', async () => {
      const [time, button] = await screen(session);
      return time === '25:00' && button === 'START';
    });
    assert.notEqual(paused, '25:00');
  });

  test('a watcher that appears after the start still gets the item', async () => {
    const bus = await startBus();
    cleanups.push(() => bus.stop());
    const { driver } = await openApp(bus);
    const found = await startWatcher(bus.env);
    cleanups.push(() => found.stop());
    const item = itemOf(bus.env, await registered(found));
    await h.waitFor('the status', async () => (await item.tooltip()) === 'Ready · 25:00');
    assert.equal(driver.log(), '');
  });

  for (const [name, withBus] of [['a bus without a watcher', true], ['no session bus', false]]) {
    test(`with ${name} a focus runs, nothing fails and nothing is printed`, async () => {
      let bus;
      if (withBus) {
        bus = await startBus();
        cleanups.push(() => bus.stop());
      }
      const { driver, session } = await openApp(bus);
      // Muted, since a sound makes WebKit look for the bus itself.
      await session.script("document.querySelector('.mute-btn').click();");
      const before = driver.log();
      await session.pressKey(' ');
      await h.waitFor('a second of the focus', async () => (await screen(session))[0] === '24:58');
      await session.pressKey('r');
      await h.waitFor('the reset', async () => (await screen(session))[0] === '25:00');
      assert.equal(driver.log().slice(before.length), '');
    });
  }

  test('Quit closes like the close button: status 0, and a write made just before is kept', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const home = h.makeHome();
    homes.push(home);
    // A streak to lose, stored by a first run.
    {
      const { driver, session } = await openApp(undefined, home);
      await session.script("localStorage.setItem('quillby-stats', arguments[0]);",
        [JSON.stringify({ streak: 3, best: 5, totalSessions: 8 })]);
      const pids = driver.browserPids();
      await session.delete();
      await h.waitFor('the first run to end', () => pids.every((pid) => !h.isRunning(pid)));
    }

    const { env } = appEnv(bus, home);
    const child = spawn(h.shippedBinary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    cleanups.push(() => h.stopProcess(child, 'SIGKILL'));
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
    });
    child.stdout.resume();
    const item = itemOf(bus.env, await registered(found));
    await h.waitFor('the page to be up', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Start');
    await h.waitFor('a second of the focus', async () => (await item.label()) === '24:59');
    // The reset abandons the focus and clears the streak: a write, and then
    // at once the quit.
    await item.choose('Reset');
    await h.waitFor('the reset to reach the shell', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Quit');
    assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
    assert.equal(stderr, '');

    const { session } = await openApp(undefined, home);
    const stored = await session.script("return localStorage.getItem('quillby-stats');");
    assert.deepEqual(JSON.parse(stored), { streak: 0, best: 5, totalSessions: 8 });
  });
});
