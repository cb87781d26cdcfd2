// The main window as WebDriver sees it: size, limits, title and the UI it
// shows, driven through the automation build of the program.
// Runs alone: the minimised window's tick rate is measured in real time.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
if (skip) console.log(`# window tests skipped: ${skip}`);

describe('main window', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;
  let session;

  before(async () => {
    home = fx.home();
    ({ driver, session } = await fx.app(h.appEnv(fx.display, home)));
  });

  test('opens at 480 x 800, centred on the screen', async () => {
    const rect = await session.windowRect();
    assert.equal(rect.width, 480);
    assert.equal(rect.height, 800);
    assert.ok(Math.abs(rect.x - (fx.display.width - 480) / 2) <= 2, `x ${rect.x}`);
    // The title bar may push the window down by its height.
    assert.ok(Math.abs(rect.y - (fx.display.height - 800) / 2) <= 40, `y ${rect.y}`);
  });

  test('is titled Quillby, in the document and on the window', async () => {
    assert.equal(await session.title(), 'Quillby');
    const env = h.appEnv(fx.display, home);
    const id = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    const found = await h.run('xdotool', ['search', '--onlyvisible', '--name', '^Quillby$'], env);
    assert.deepEqual(found.stdout.trim().split('\n').filter(Boolean), [id], found.stderr);
  });

  // The 256-pixel icon is too large for the window's icon property on X11;
  // the package installs it in the hicolor theme (see tests/package).
  test('offers the desktop its icon at 16, 32, 48, 64 and 128 pixels', async () => {
    const env = h.appEnv(fx.display, home);
    const id = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    const { stdout } = await h.run('xprop', ['-id', id, '-notype', '_NET_WM_ICON'], env);
    const sizes = [...stdout.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    assert.deepEqual(sizes.sort((a, b) => parseInt(a, 10) - parseInt(b, 10)),
      ['16x16', '32x32', '48x48', '64x64', '128x128']);
  });

  test('cannot be made smaller than 400 x 680 but can grow', async () => {
    let rect = await session.setWindowRect({ width: 200, height: 300 });
    rect = await h.waitFor('the minimum size', async () => {
      const now = await session.windowRect();
      return now.width === 400 && now.height === 680 ? now : null;
    }, { timeoutMs: 5000 }).catch(() => rect);
    assert.equal(rect.width, 400);
    assert.equal(rect.height, 680);

    await session.setWindowRect({ width: 900, height: 960 });
    rect = await session.windowRect();
    assert.equal(rect.width, 900);
    assert.equal(rect.height, 960);

    await session.setWindowRect({ width: 480, height: 800 });
  });

  test('serves the document from the application origin', async () => {
    const url = await session.command('GET', '/url');
    assert.equal(url, 'quillby://app/index.html');
    const page = await session.script(`return {
      origin: location.origin,
      scripts: [...document.scripts].map((s) => ({ type: s.type, src: s.getAttribute('src') })),
      sheets: document.styleSheets.length,
      root: document.getElementById('root')?.children.length ?? -1,
    };`);
    assert.ok(page.root > 0, 'the UI mounted into #root');
    assert.ok(page.scripts.some((s) => s.type === 'module'), 'a module script loaded');
    assert.ok(page.sheets >= 1, 'a stylesheet loaded');
  });

  // The clock a paused countdown showed; the minimised test's ticks give it
  // time to prove that it stands still.
  let paused;

  test('START and SPACE drive the countdown', async () => {
    const clock = () => session.script("return document.querySelector('.timer-display')?.textContent ?? null");
    const firstButton = () => session.script("return document.querySelector('.controls .btn')?.textContent ?? null");

    const before = await clock();
    assert.ok(before, 'a clock is shown');
    const start = await session.find('.controls .btn-primary');
    assert.equal(await session.text(start), 'START');
    await session.click(start);

    await h.waitFor('PAUSE to be offered', async () => (await firstButton()) === 'PAUSE', { timeoutMs: 5000 });
    await h.waitFor('the clock to move', async () => (await clock()) !== before, { timeoutMs: 5000 });

    await session.pressKey('\uE00D');
    await h.waitFor('RESUME after SPACE', async () => (await firstButton()) === 'RESUME', { timeoutMs: 5000 });
    paused = await clock();
  });

  test('keeps counting once a second while minimised', async () => {
    await session.command('POST', '/window/minimize', {});
    assert.equal(await session.script('return document.visibilityState'), 'hidden');
    // WebKit starts to throttle a hidden page's timers after some seconds,
    // to one callback every two seconds; ten ticks reach well past that.
    const stamps = await session.script(`
      return new Promise((resolve) => {
        const started = performance.now();
        const stamps = [];
        const id = setInterval(() => {
          stamps.push(Math.round(performance.now() - started));
          if (stamps.length === 10) { clearInterval(id); resolve(stamps); }
        }, 1000);
      });`);
    const last = stamps[stamps.length - 1];
    assert.ok(last < 11500, `ten ticks took ${last} ms while minimised: ${stamps.join(', ')}`);
    await session.setWindowRect({ width: 480, height: 800 });
    assert.equal(await session.script('return document.visibilityState'), 'visible');
    assert.ok(paused, 'the countdown was paused before');
    assert.equal(
      await session.script("return document.querySelector('.timer-display').textContent"),
      paused,
      'a paused clock stands still through the ten seconds',
    );
  });
});
