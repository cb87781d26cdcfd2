// The countdown outside the window, on a private session bus: the status
// icon registers with a mock StatusNotifierWatcher, shows the time, and its
// menu drives the page; the dock hears the progress. Without a watcher or a
// bus, and the ways out: status_icon_stops.test.mjs, split from this file so
// that the two run side by side.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from './window_harness.mjs';
import { itemOf, recordLauncherEntry, startWatcher, statusHelpers } from './status_notifier.mjs';

const skip = h.skipReason();

describe('status icon and dock progress', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();
  const { openApp, busWithWatcher, registered, screen } = statusHelpers(fx);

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
});
