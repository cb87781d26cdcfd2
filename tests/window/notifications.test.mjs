// Desktop notifications from the page: shown through a mock notification
// server on a private session bus, a click on one brings the window back, and
// without a server nothing fails and nothing is printed.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const python = '/usr/bin/python3';
const server = ['--session', '--dest', 'org.freedesktop.Notifications', '--object-path', '/org/freedesktop/Notifications'];

// python3-dbusmock's notification daemon, which records every call.
async function startNotificationServer(env) {
  const mock = spawn(python, ['-m', 'dbusmock', '--template', 'notification_daemon',
    '--parameters', JSON.stringify({ capabilities: 'body actions' })], { env, stdio: 'ignore' });
  await h.waitFor('the mock notification server', () => h.busHasOwner(env, 'org.freedesktop.Notifications'));
  return {
    // The Notify calls the server received: app name, the id it replaces,
    // icon, summary, body, actions and hints.
    async notifications() {
      const calls = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.GetCalls'], env);
      assert.equal(calls.code, 0, calls.stderr);
      const found = [];
      const notify = /'Notify', \[<'([^']*)'>, <uint32 (\d+)>, <'([^']*)'>, <'([^']*)'>, <'([^']*)'>, <(@as )?\[([^\]]*)\]>, <(@a\{sv\} )?\{([^}]*)\}>/g;
      for (const m of calls.stdout.matchAll(notify)) {
        found.push({ app: m[1], replaces: Number(m[2]), icon: m[3], title: m[4], body: m[5], actions: m[7], hints: m[9] });
      }
      return found;
    },
    // The ids the server was asked to close.
    async closed() {
      const calls = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.GetCalls'], env);
      assert.equal(calls.code, 0, calls.stderr);
      return [...calls.stdout.matchAll(/'CloseNotification', \[<(?:uint32|int32)? ?(\d+)>\]/g)].map((m) => Number(m[1]));
    },
    // From now on the server takes a second over each Notify, as a busy one
    // may; it numbers them as before.
    async answerSlowly() {
      const code = 'import time\ntime.sleep(1)\nif args[1]:\n    ret = args[1]\nelse:\n    ret = self.next_id\n    self.next_id += 1\n';
      const added = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.AddMethod',
        'org.freedesktop.Notifications', 'Notify', 'susssasa{sv}i', 'u', code], env);
      assert.equal(added.code, 0, added.stderr);
    },
    // The server closes a notification itself (2: the user dismissed it).
    async dismiss(id) {
      const sent = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.EmitSignal',
        'org.freedesktop.Notifications', 'NotificationClosed', 'uu', `[<uint32 ${id}>, <uint32 2>]`], env);
      assert.equal(sent.code, 0, sent.stderr);
    },
    async click(id) {
      const sent = await h.run('gdbus', ['call', ...server, '--method', 'org.freedesktop.DBus.Mock.EmitSignal',
        'org.freedesktop.Notifications', 'ActionInvoked', 'us', `[<uint32 ${id}>, <'default'>]`], env);
      assert.equal(sent.code, 0, sent.stderr);
    },
    stop: () => h.stopProcess(mock),
  };
}

async function windowState(id, env) {
  const props = (await h.run('xprop', ['-id', id, 'WM_STATE', '_NET_WM_STATE'], env)).stdout;
  const active = (await h.run('xprop', ['-root', '_NET_ACTIVE_WINDOW'], env)).stdout;
  return {
    normal: /window state: Normal/.test(props),
    hidden: /_NET_WM_STATE_HIDDEN/.test(props),
    active: Number(/window id # (0x[0-9a-f]+)/.exec(active)?.[1]) === Number(id),
  };
}

const showFromPage = `
  window.clicks = 0;
  const n = new Notification(arguments[0], { body: arguments[1] });
  n.onclick = () => { window.clicks += 1; };
  return Notification.permission;`;

describe('desktop notifications', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();

  async function openApp(busAddress) {
    const env = h.appEnv(fx.display, fx.home());
    if (busAddress) env.DBUS_SESSION_BUS_ADDRESS = busAddress;
    return { env, ...(await fx.app(env)) };
  }

  test('the page may notify, the server shows it and a click brings the window back', async () => {
    const bus = await fx.bus();
    const busEnv = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address };
    const notifications = await startNotificationServer(busEnv);
    fx.cleanup(() => notifications.stop());

    const { env, driver, session } = await openApp(bus.address);
    assert.equal(await session.script('return Notification.permission;'), 'granted');
    // WebKit asks the shell only on a user's gesture, and denies otherwise.
    await session.script(`const b = document.createElement('button');
      b.id = 'ask';
      b.onclick = () => Notification.requestPermission().then((p) => { window.asked = p; });
      document.body.prepend(b);`);
    await session.click(await session.find('#ask'));
    await h.waitFor('the permission', async () => (await session.script('return window.asked;')) === 'granted');
    await session.script("document.getElementById('ask').remove();");

    const id = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    await h.run('xdotool', ['windowminimize', '--sync', id], env);
    await h.waitFor('the window to be minimised', async () => (await windowState(id, env)).hidden);

    assert.equal(await session.script(showFromPage, ['Focus complete', 'Time for a 5-minute break.']), 'granted');
    const shown = await h.waitFor('the server to receive the notification', async () => {
      const list = await notifications.notifications();
      return list.length > 0 ? list : null;
    });
    assert.equal(shown.length, 1);
    assert.equal(shown[0].app, 'Quillby');
    // The icon as the package installs it in the icon theme.
    assert.equal(shown[0].icon, 'app.quillby.Quillby');
    assert.equal(shown[0].replaces, 0);
    assert.equal(shown[0].title, 'Focus complete');
    assert.equal(shown[0].body, 'Time for a 5-minute break.');
    assert.match(shown[0].actions, /'default'/);
    assert.match(shown[0].hints, /'desktop-entry': <'app\.quillby\.Quillby'>/);

    await notifications.click(1);
    const state = await h.waitFor('the window to come back', async () => {
      const s = await windowState(id, env);
      return s.normal && !s.hidden && s.active ? s : null;
    });
    assert.deepEqual(state, { normal: true, hidden: false, active: true });
    await h.waitFor('the page to hear the click', async () => (await session.script('return window.clicks;')) === 1);
  });

  test('a later notification with the same tag replaces the earlier, and a close on either side reaches the other', async () => {
    const bus = await fx.bus();
    const notifications = await startNotificationServer({ ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address });
    fx.cleanup(() => notifications.stop());
    const { session } = await openApp(bus.address);

    const show = async (name, title, tag, count) => {
      await session.script(`const n = new Notification(arguments[1], arguments[2] ? { tag: arguments[2] } : {});
        window.shown = window.shown ?? {};
        window.closes = window.closes ?? {};
        window.shown[arguments[0]] = n;
        n.onclose = () => { window.closes[arguments[0]] = (window.closes[arguments[0]] ?? 0) + 1; };`, [name, title, tag]);
      return h.waitFor(`the server to receive ${title}`, async () => {
        const list = await notifications.notifications();
        return list.length === count ? list[count - 1] : null;
      });
    };
    // The server numbers new notifications 1, 2, ... and answers a
    // replacing one with the id it replaced.
    const first = await show('first', 'Focus complete', 'quillby-phase', 1);
    assert.equal(first.replaces, 0);
    const second = await show('second', 'Break over', 'quillby-phase', 2);
    assert.equal(second.replaces, 1);
    assert.equal(second.title, 'Break over');
    const untagged = await show('untagged', 'Something else', '', 3);
    assert.equal(untagged.replaces, 0);
    // The later of two with the same tag, shown before the server has
    // answered the earlier, waits for the earlier one's number (3) and
    // replaces it.
    await notifications.answerSlowly();
    await session.script(`new Notification('One', { tag: 'rapid' });
      new Notification('Two', { tag: 'rapid' });`);
    const rapid = await h.waitFor('the server to receive both', async () => {
      const list = await notifications.notifications();
      return list.length === 5 ? list.slice(3) : null;
    });
    assert.deepEqual(rapid.map((n) => [n.title, n.replaces]), [['One', 0], ['Two', 3]]);

    // The server closes the one in place (id 1): the page hears it once, and
    // the one it replaced was never closed on the server.
    await notifications.dismiss(1);
    await h.waitFor('the page to hear the close', async () =>
      (await session.script('return window.closes.second ?? 0;')) === 1);
    assert.deepEqual(await notifications.closed(), []);

    // The page closes its own (id 2): the server is asked to close it.
    await session.script('window.shown.untagged.close();');
    assert.deepEqual(await h.waitFor('the server to be asked to close it', async () => {
      const closed = await notifications.closed();
      return closed.length > 0 ? closed : null;
    }), [2]);
  });

  for (const [name, withBus] of [['no session bus', false], ['a session bus without a notification server', true]]) {
    test(`with ${name} a notification fails nowhere and prints nothing`, async () => {
      let address;
      if (withBus) {
        const bus = await fx.bus();
        address = bus.address;
      }
      const { driver, session } = await openApp(address);
      const before = driver.log();
      assert.equal(await session.script(showFromPage, ['Break over', 'Ready for the next focus.']), 'granted');
      // A round trip through the page after the notification, so that
      // anything the shell had to say about it has been said.
      await h.waitFor('the page to answer', async () => (await session.script('return 1 + 1;')) === 2);
      await session.waitForUi();
      assert.equal(driver.log().slice(before.length), '');
    });
  }
});
