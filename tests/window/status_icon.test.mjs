// The countdown outside the window, on a private session bus: the status
// icon registers with a mock StatusNotifierWatcher, shows the time, and its
// menu drives the page; the dock hears the progress. Without a watcher or a
// bus, and the ways out: status_icon_stops.test.mjs, split from this file so
// that the two run side by side.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';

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
    assert.equal(menu.Reset.enabled, false, 'nothing to reset at READY');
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
    assert.equal((await item.menu()).Reset.enabled, true);

    // The shell counts the seconds itself, so each second turns on the label
    // when it turns on the screen: within the 200 ms that the page lets its
    // ticks wander from the shell's count before it reads the countdown
    // again, and as much again for the reading's way to the shell and either
    // side's timer on a loaded machine. The two are looked at in turn, and
    // each look spans the moments it may have read at, so a turn lies after
    // the last look at the second before began and before the first look at
    // it ended. A busy machine only widens the spans: the check fails where
    // the spans show the label turning further from the screen than that,
    // either way. Looks more than a second apart place no turn; that every
    // second shows once is the shell's own test.
    const looks = { screen: [], label: [] };
    const readers = { screen: async () => (await screen(session))[0], label: () => item.label() };
    const lookUntil = performance.now() + 5500;
    while (performance.now() < lookUntil) {
      for (const [name, read] of Object.entries(readers)) {
        const from = performance.now();
        const text = await read();
        looks[name].push({ from, to: performance.now(), seconds: seconds(text) });
      }
    }
    const turnsOf = (list) => {
      const turns = new Map();
      for (let i = 1; i < list.length; i++) {
        const [last, next] = [list[i - 1], list[i]];
        if (next.seconds !== last.seconds - 1) continue;
        turns.set(next.seconds, { after: last.from, before: next.to });
      }
      return turns;
    };
    const screenTurns = turnsOf(looks.screen);
    const labelTurns = turnsOf(looks.label);
    const kAsideMs = 400;
    const apart = [];
    for (const [second, label] of labelTurns) {
      const shown = screenTurns.get(second);
      if (!shown) continue;
      apart.push(`${second} s: label ${(label.after - shown.before).toFixed(0)} to ${(label.before - shown.after).toFixed(0)} ms`);
      assert.ok(label.after - shown.before <= kAsideMs && shown.after - label.before <= kAsideMs, apart.join('; '));
    }
    assert.ok(apart.length >= 4, `the seconds that turned on both: ${apart.join('; ')}`);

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
