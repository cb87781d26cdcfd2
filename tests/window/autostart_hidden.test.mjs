// Starting with the desktop: SETTINGS' switch writes and removes the
// autostart entry and shows the file as it is; --hidden keeps the window
// hidden where a status icon host can bring it back, and shows it where
// none can.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { startWatcher } from './status_notifier.mjs';

const skip = h.skipReason();
const appId = 'app.quillby.Quillby';

describe('autostart and --hidden', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();

  test('the SETTINGS switch writes and removes the autostart entry, and shows what the disk holds', async () => {
    const home = fx.home();
    const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', `${appId}.desktop`);
    const { session } = await fx.app(h.appEnv(fx.display, home));
    const row = () => session.script(`
      const s = document.getElementById('autostart');
      return s ? { label: document.getElementById('autostart-label').textContent, checked: s.getAttribute('aria-checked') } : null;`);
    const openSettings = async () => {
      await session.script("document.querySelector('.settings-btn').click();");
      return h.waitFor('the autostart row', row);
    };
    assert.deepEqual(await openSettings(), { label: 'start with the desktop, in the tray', checked: 'false' });
    assert.equal(existsSync(entry), false);

    await session.script("document.getElementById('autostart').click();");
    await h.waitFor('the switch on', async () => (await row()).checked === 'true');
    const text = readFileSync(entry, 'utf8');
    assert.match(text, /^\[Desktop Entry\]\nType=Application\nName=Quillby\n/);
    assert.match(text, /\nExec=quillby --hidden\n/);
    const valid = await h.run('desktop-file-validate', [entry]);
    assert.equal(valid.code, 0, valid.stdout + valid.stderr);

    await session.script("document.getElementById('autostart').click();");
    await h.waitFor('the switch off', async () => (await row()).checked === 'false');
    assert.equal(existsSync(entry), false);

    // An entry made behind Quillby's back shows the next time SETTINGS opens.
    await session.pressKey('\uE00C');
    mkdirSync(join(home.env.XDG_CONFIG_HOME, 'autostart'), { recursive: true });
    writeFileSync(entry, '[Desktop Entry]\nType=Application\nName=Quillby\nExec=quillby --hidden\n');
    await h.waitFor('the dialog to close', async () => (await row()) === null);
    await openSettings();
    await h.waitFor('the switch to show the file', async () => (await row()).checked === 'true');
  });

  async function startHidden({ watcher }) {
    const bus = await fx.bus();
    let found = null;
    if (watcher) {
      found = await startWatcher(bus.env);
      fx.cleanup(() => found.stop());
    }
    const env = { ...h.appEnv(fx.display, fx.home()), DBUS_SESSION_BUS_ADDRESS: bus.address };
    const app = fx.launch(h.shippedBinary, ['--hidden'], { env });
    await h.waitFor('the timer service', () => h.busHasOwner(env, appId));
    return { env, app, found };
  }

  test('--hidden with a status icon host starts hidden, and the window comes when asked', async () => {
    const { env, app, found } = await startHidden({ watcher: true });
    await h.waitFor('the item to register', async () => (await found.items())[0] ?? null);
    // The page is up and counting, though unseen.
    await h.waitFor('the page', async () => (await h.run(h.shippedBinary, ['--status'], env)).stdout === 'Ready 25:00\n');
    const shown = await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid', String(app.child.pid), '--name', '^Quillby$'], env);
    assert.equal(shown.stdout.trim(), '', 'no window shows');
    assert.equal((await h.run(h.shippedBinary, ['--show'], env)).code, 0);
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
  });

  test('--hidden without a status icon host shows the window', async () => {
    const { env, app } = await startHidden({ watcher: false });
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
  });

  const shows = async (env, app) => (await h.run('xdotool', ['search', '--onlyvisible', '--all', '--pid',
    String(app.child.pid), '--name', '^Quillby$'], env)).stdout.trim() !== '';

  test('started hidden, the window shows whenever the host goes, and goes back when it comes', async () => {
    const { env, app, found } = await startHidden({ watcher: true });
    await h.waitFor('the page', async () =>
      (await h.run(h.shippedBinary, ['--status'], env)).stdout === 'Ready 25:00\n');
    assert.equal(await shows(env, app), false);
    await found.setHost(false);
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
    await found.setHost(true);
    await h.waitFor('the window back in the tray', async () => !(await shows(env, app)));
    // The watcher itself ends, and the host with it.
    await found.stop();
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
  });

  test('shown for lack of a host, the window goes into the tray when one comes, unless it was asked for', async () => {
    const { env, app } = await startHidden({ watcher: false });
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
    // A panel that starts after Quillby, as at login.
    const found = await startWatcher(env);
    fx.cleanup(() => found.stop());
    await h.waitFor('the window in the tray', async () => !(await shows(env, app)));

    await found.setHost(false);
    await h.windowNamed(env, 'Quillby', { pid: app.child.pid });
    assert.equal((await h.run(h.shippedBinary, ['--show'], env)).code, 0);
    const asked = found.hostQuestions();
    await found.setHost(true);
    // Quillby has had the watcher's answer before a call that comes after
    // it on the bus.
    await h.waitFor('Quillby to ask the watcher', () => found.hostQuestions() > asked);
    assert.equal((await h.run(h.shippedBinary, ['--status'], env)).code, 0);
    assert.equal(await shows(env, app), true);
  });
});
