// The countdown outside the window, on a private session bus: the status
// icon registers with a mock StatusNotifierWatcher, shows the time, and its
// menu drives the page; the dock hears the progress; without a watcher or a
// bus nothing fails and nothing is printed.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as delay } from 'node:timers/promises';

import { dbusNames } from './dbus_names.mjs';
import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const watcherName = dbusNames.kWatcher;
const watcher = ['--session', '--dest', watcherName, '--object-path', dbusNames.kWatcherPath];
const itemInterface = dbusNames.kItemInterface;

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
  await h.waitFor('the mock watcher', () => h.busHasOwner(env, watcherName));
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

describe('status icon and dock progress', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  function appEnv(bus, home = fx.home()) {
    const env = h.appEnv(fx.display, home);
    if (bus) env.DBUS_SESSION_BUS_ADDRESS = bus.address;
    return { env, home };
  }

  async function openApp(bus, home) {
    const { env } = appEnv(bus, home);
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

  test('the item shows the countdown and its menu drives the page', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const dock = recordLauncherEntry(bus.env);
    fx.cleanup(() => dock.stop());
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
    const later = await item.tooltip();
    assert.match(label, /^24:5\d$/);
    // Seconds may pass between the readings on a busy machine: the label or
    // the page's clock reads a time the tooltip showed over that span.
    const seconds = (text) => {
      const m = /(\d+):(\d\d)/.exec(text);
      return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
    };
    const shown = (text) => seconds(text) <= seconds(tooltip) && seconds(text) >= seconds(later);
    assert.ok(shown(label) || shown(clock), `${tooltip} / ${label} / ${clock} / ${later}`);
    const icon = await item.iconColours();
    assert.equal(icon.size, 16);
    assert.ok(icon.colours.has('ffb74d'), 'the minutes in the focus colour');
    assert.deepEqual((await item.menu()).Pause.visible, true);

    // The shell counts the seconds itself: over several seconds its label
    // reads what the screen shows, sampled between two looks at the screen.
    // On a loaded machine seconds may pass between the looks, and the page's
    // own second can come late: the label then leads the screen by that
    // second until the page catches up. So the label reads a time the screen
    // showed over the span of the looks, or the one after it in at most two
    // of the samples.
    const samples = [];
    let late = 0;
    for (let i = 0; i < 8; i++) {
      const [before] = await screen(session);
      const shown = await item.label();
      const [afterwards] = await screen(session);
      samples.push(`label ${shown}, screen ${before} then ${afterwards}`);
      const agrees = seconds(shown) <= seconds(before) && seconds(shown) >= seconds(afterwards);
      const leadsByALateSecond = seconds(shown) === seconds(afterwards) - 1;
      assert.ok(agrees || leadsByALateSecond, samples.join('; '));
      if (!agrees) late++;
      await delay(400);
    }
    assert.ok(late <= 2, samples.join('; '));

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

  // The keys are the page's whenever the window is active, however it came
  // back: SPACE, sent to the window the desktop focused, starts the timer.
  test('the page has the keyboard after the window comes back each way', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const { env, driver, session } = await openApp(bus);
    const item = itemOf(bus.env, await registered(found));
    const xdotool = async (...args) => (await h.run('xdotool', args, env)).stdout.trim();
    const window = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    const other = spawn(join(h.binDir, 'bench', 'shell', 'quillby-bare-window'), ['--software'], { env, stdio: 'ignore' });
    fx.cleanup(() => h.stopProcess(other));
    const otherWindow = await h.windowNamed(env, 'Bare', { pid: other.pid });
    const ways = [
      {
        name: 'minimised, then activated by the window manager',
        async away() { await xdotool('windowminimize', '--sync', window); },
        async back() { await xdotool('windowactivate', '--sync', window); },
      },
      {
        name: 'covered by another window, then activated',
        async away() {
          await xdotool('windowsize', otherWindow, '100%', '100%');
          await xdotool('windowmove', otherWindow, 0, 0);
          await xdotool('windowactivate', '--sync', otherWindow);
        },
        async back() { await xdotool('windowactivate', '--sync', window); },
      },
      {
        name: 'minimised, then shown from the status icon',
        async away() { await xdotool('windowminimize', '--sync', window); },
        async back() {
          await item.choose('Show Quillby');
          await h.waitFor('the window to be active', async () => (await xdotool('getactivewindow')) === window);
        },
      },
      {
        name: 'another window took the focus, then the window was activated',
        async away() {
          await xdotool('windowsize', otherWindow, 200, 200);
          await xdotool('windowactivate', '--sync', otherWindow);
        },
        async back() { await xdotool('windowactivate', '--sync', window); },
      },
    ];
    for (const way of ways) {
      await way.away();
      await h.waitFor('the window to lose the focus', async () => (await xdotool('getactivewindow')) !== window);
      await way.back();
      // The desktop tells the window it is active a moment after the window
      // manager activated it; a key pressed in between is the desktop's.
      await h.waitFor(`the page to have the focus (${way.name})`, () => session.script('return document.hasFocus();'));
      await xdotool('key', '--clearmodifiers', 'space');
      await h.waitFor(`SPACE to start the timer (${way.name})`, async () => (await screen(session))[1] === 'PAUSE');
      await xdotool('key', '--clearmodifiers', 'r');
      await h.waitFor(`R to reset it (${way.name})`, async () => (await screen(session))[1] === 'START');
    }
  });

  test('a watcher that appears after the start still gets the item', async () => {
    const bus = await fx.bus();
    const { driver } = await openApp(bus);
    const found = await startWatcher(bus.env);
    fx.cleanup(() => found.stop());
    const item = itemOf(bus.env, await registered(found));
    await h.waitFor('the status', async () => (await item.tooltip()) === 'Ready · 25:00');
    assert.equal(driver.log(), '');
  });

  for (const [name, withBus] of [['a bus without a watcher', true], ['no session bus', false]]) {
    test(`with ${name} a focus runs, nothing fails and nothing is printed`, async () => {
      let bus;
      if (withBus) {
        bus = await fx.bus();
      }
      const { driver, session } = await openApp(bus);
      // Muted, since a sound makes WebKit look for the bus itself.
      await session.script("document.querySelector('.mute-btn').click();");
      const before = driver.log();
      await session.pressKey(' ');
      // Past a second, however late the check: a busy machine may skip a value.
      await h.waitFor('a second of the focus', async () => /^24:([0-4]\d|5[0-8])$/.test((await screen(session))[0]));
      await session.pressKey('r');
      await h.waitFor('the reset', async () => (await screen(session))[0] === '25:00');
      assert.equal(driver.log().slice(before.length), '');
    });
  }

  test('Quit during a focus asks first, in the page', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const { driver, session } = await openApp(bus);
    const item = itemOf(bus.env, await registered(found));
    await item.choose('Start');
    await h.waitFor('the page to start', async () => (await screen(session))[1] === 'PAUSE');
    await item.choose('Quit');
    await h.waitFor('the question', () => session.script("return document.querySelector('.quit-panel') !== null;"));
    const pids = driver.browserPids();
    assert.ok(pids.every((pid) => h.isRunning(pid)));
    // Clicked after the script returns, since the page goes with the window.
    await session.script("setTimeout(() => document.querySelector('.quit-quit').click(), 300);");
    await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
  });

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    test(`${signal} during a focus closes without a question, with status 0, and the dock's progress goes`, async () => {
      const { bus, watcher: found } = await busWithWatcher();
      const dock = recordLauncherEntry(bus.env);
      fx.cleanup(() => dock.stop());
      const { env } = appEnv(bus);
      const { child, stderr } = fx.launch(h.shippedBinary, [], { env });
      const item = itemOf(bus.env, await registered(found));
      await h.waitFor('the page to be up', async () => (await item.tooltip()) === 'Ready · 25:00');
      await item.choose('Start');
      await h.waitFor('a second of the focus', async () => (await item.label()) === '24:59');
      await h.waitFor('the dock to hear the focus', async () => dock.updates().at(-1)?.visible === true);
      child.kill(signal);
      assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
      assert.equal(stderr(), '');
      await h.waitFor('the dock to hide the progress', async () => dock.updates().at(-1)?.visible === false);
    });
  }

  test('Quit closes like the close button: status 0, and a write made just before is kept', async () => {
    const { bus, watcher: found } = await busWithWatcher();
    const home = fx.home();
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
    const { child, stderr } = fx.launch(h.shippedBinary, [], { env, stdout: 'drain' });
    const item = itemOf(bus.env, await registered(found));
    await h.waitFor('the page to be up', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Start');
    await h.waitFor('a second of the focus', async () => /^24:[0-5]\d$/.test(await item.label()));
    // The reset abandons the focus and clears the streak: a write, and then
    // at once the quit.
    await item.choose('Reset');
    await h.waitFor('the reset to reach the shell', async () => (await item.tooltip()) === 'Ready · 25:00');
    await item.choose('Quit');
    assert.deepEqual(await h.exitOf(child), { code: 0, signal: null });
    assert.equal(stderr(), '');

    const { session } = await openApp(undefined, home);
    const stored = await session.script("return localStorage.getItem('quillby-stats');");
    assert.deepEqual(JSON.parse(stored), { streak: 0, best: 5, totalSessions: 8 });
  });
});
