// Keys anywhere on the desktop: where the portal's GlobalShortcuts answers
// (a mock of it on a private bus), SETTINGS' row asks it to bind "toggle"
// and "reset", and its Activated signal drives the page as SPACE does;
// where none answers, the row shows the command to bind by hand.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import * as h from './window_harness.mjs';
import { gdbus } from './status_notifier.mjs';

const skip = h.skipReason();
const portal = ['--dest', 'org.freedesktop.portal.Desktop', '--object-path', '/org/freedesktop/portal/desktop'];

describe('global shortcuts', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  async function openApp({ withPortal, bus: given, home }) {
    const bus = given ?? await fx.bus();
    if (withPortal && !given) {
      const template = join(dirname(fileURLToPath(import.meta.url)), 'portal_global_shortcuts.py');
      const mock = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--session', '--template', template],
        { env: bus.env, stdio: 'ignore' });
      fx.cleanup(() => h.stopProcess(mock));
      await h.waitFor('the mock portal', () => h.busHasOwner(bus.env, 'org.freedesktop.portal.Desktop'));
    }
    const env = { ...h.appEnv(fx.display, home ?? fx.home()), DBUS_SESSION_BUS_ADDRESS: bus.address,
      QUILLBY_TEST_SINGLE_INSTANCE: '1' };
    const { session } = await fx.app(env);
    await session.script("document.querySelector('.settings-btn').click();");
    const row = () => session.script(`
      const r = document.getElementById('shortcuts');
      return r ? { tag: r.tagName, text: r.textContent } : null;`);
    return { bus, env, session, row };
  }

  test('the row binds toggle and reset through the portal, and its keys drive the page', async () => {
    const { env, session, row } = await openApp({ withPortal: true });
    assert.deepEqual(await h.waitFor('the row', row), { tag: 'BUTTON', text: 'BIND' });
    await session.script("document.getElementById('shortcuts').click();");
    await h.waitFor('the keys bound', async () => (await row()).text === 'CHANGE');
    const calls = await gdbus(env, [...portal, '--method', 'org.freedesktop.DBus.Mock.GetCalls']);
    assert.match(calls, /'CreateSession'/);
    assert.match(calls, /'BindShortcuts', \[<objectpath '\/org\/freedesktop\/portal\/desktop\/session\/mock\/quillby'>, <\[\('toggle', \{'description': <'Start or pause the focus'>\}\), \('reset', \{'description': <'Reset the countdown'>\}\)\]>/);

    const press = (id) => gdbus(env, [...portal, '--method', 'org.freedesktop.DBus.Mock.EmitSignal',
      'org.freedesktop.portal.GlobalShortcuts', 'Activated', 'osta{sv}',
      `[<objectpath '/org/freedesktop/portal/desktop/session/mock/quillby'>, <'${id}'>, <uint64 0>, <@a{sv} {}>]`]);
    const first = () => session.script("return document.querySelector('.controls button').textContent;");
    await press('toggle');
    await h.waitFor('the shortcut to start the focus', async () => (await first()) === 'PAUSE');
    await press('reset');
    await h.waitFor('the shortcut to reset', async () => (await first()) === 'START');
  });

  test('a binding the desktop keeps shows again after a restart, and follows the desktop\'s changes', async () => {
    const home = fx.home();
    const first = await openApp({ withPortal: true, home });
    assert.deepEqual(await h.waitFor('the row', first.row), { tag: 'BUTTON', text: 'BIND' });
    await first.session.script("document.getElementById('shortcuts').click();");
    await h.waitFor('the keys bound', async () => (await first.row()).text === 'CHANGE');
    await first.session.delete();
    await h.waitFor('the first Quillby to leave the bus',
      async () => !(await h.busHasOwner(first.env, 'app.quillby.Quillby')));

    const again = await openApp({ withPortal: true, bus: first.bus, home });
    assert.deepEqual(await h.waitFor('the row', again.row), { tag: 'BUTTON', text: 'CHANGE' });
    const calls = await gdbus(again.env, [...portal, '--method', 'org.freedesktop.DBus.Mock.GetCalls']);
    assert.equal(calls.match(/'BindShortcuts'/g).length, 1, calls);
    assert.match(calls, /'ListShortcuts'/);

    // The user removes the keys in the desktop's settings.
    const changed = (list) => gdbus(again.env, [...portal, '--method', 'org.freedesktop.DBus.Mock.EmitSignal',
      'org.freedesktop.portal.GlobalShortcuts', 'ShortcutsChanged', 'oa(sa{sv})',
      `[<objectpath '/org/freedesktop/portal/desktop/session/mock/quillby'>, <@a(sa{sv}) ${list}>]`]);
    await changed('[]');
    await h.waitFor('the row to offer binding again', async () => (await again.row()).text === 'BIND');
    await changed("[('toggle', {'description': <'Start or pause the focus'>})]");
    await h.waitFor('the row to show the keys bound', async () => (await again.row()).text === 'CHANGE');
  });

  test('without the portal the row shows the command to bind by hand', async () => {
    const { row } = await openApp({ withPortal: false });
    assert.deepEqual(await h.waitFor('the row', row),
      { tag: 'DIV', text: "bind quillby --toggle in your desktop's keyboard settings" });
  });
});
