// The countdown outside the window, on a private session bus: the status
// icon registers with a mock StatusNotifierWatcher, shows the time, and its
// menu drives the page; the dock hears the progress. Without a watcher or a
// bus, and the ways out: status_icon_stops.test.mjs, split from this file so
// that the two run side by side.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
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
    const home = fx.home();
    const trace = join(home.root, 'status-trace');
    const { session } = await openApp(bus, home, { QUILLBY_TEST_STATUS_TRACE: trace });
    const item = itemOf(bus.env, await registered(found));
    // The page notes the time on the screen the first time it reads its
    // clock after the time changed, and when it sees the change.
    await session.script(`
      const now = performance.now.bind(performance);
      const shown = () => document.querySelector('.timer-display')?.textContent;
      const seen = (window.screenSeen = { first: [], changed: [] });
      let read;
      let changed;
      performance.now = () => {
        const ms = now();
        const text = shown();
        if (text !== read) seen.first.push([(read = text), ms]);
        return ms;
      };
      new MutationObserver(() => {
        const text = shown();
        if (text !== changed) seen.changed.push([(changed = text), now()]);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);

    assert.equal(await item.title(), 'Quillby');
    await h.waitFor('the ready status', async () => (await item.tooltip()) === 'Ready · 25:00');
    assert.equal(await item.label(), '25:00');
    const menu = await item.menu();
    assert.deepEqual(Object.keys(menu),
      ['Start', 'Pause', 'Resume', 'Reset', '+1 minute', '+5 minutes', 'Skip break', 'Show Quillby', 'Quit']);
    assert.deepEqual(Object.values(menu).map((e) => e.visible), [true, false, false, true, false, false, false, true, true]);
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

    // The shell counts the seconds itself from the page's last reading, so
    // each second turns on the label when it turns on the screen. The two
    // are set side by side on the page's clock, from records rather than
    // looks, so how long the test or the machine takes changes nothing. The
    // shell traces each status it shows with the reading it counted from and
    // the moment on the page's clock at which its count reached the second
    // shown; the page notes when it first read its clock after each time
    // showed, and when it saw the time change, the one no later and the
    // other no earlier than its own reading at the end of that tick. The
    // page judges each tick that comes 900 ms or more after its latest
    // reading, and reads again where the tick lies more than 200 ms from
    // whole seconds after that reading; one that comes sooner it judges at
    // the next tick. So a second counted from a reading, turned on the
    // screen by a tick the page judged, and not replaced by a reading by the
    // end of the next tick, turns within 200 ms of those two notes.
    const kDriftMs = 200;
    const kJudgedAfterMs = 900;
    // performance.now() is kept to whole milliseconds.
    const kRoundingMs = 2;
    const judged = async () => {
      const { first, changed } = await session.script('return window.screenSeen;');
      const firstAt = new Map(first.map(([text, ms]) => [seconds(text), ms]));
      const changedAt = new Map(changed.map(([text, ms]) => [seconds(text), ms]));
      const counts = readFileSync(trace, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line))
        .filter((c) => c.running && c.shown < 1500);
      const readings = counts.map((c) => c.readingMs);
      const turns = new Map();
      for (const c of counts) {
        const [from, to, next] = [firstAt.get(c.shown), changedAt.get(c.shown), changedAt.get(c.shown - 1)];
        if (from === undefined || to === undefined || next === undefined) continue;
        // A reading that the page sent by the end of the next tick replaced
        // the one the status was counted from.
        if (readings.some((r) => r > c.readingMs && r <= next)) continue;
        if (c.shown !== c.secondsLeft && from < c.readingMs + kJudgedAfterMs) continue;
        turns.set(c.shown, { afterMs: c.dueMs - from, beforeMs: to - c.dueMs });
      }
      return turns;
    };
    const turns = await h.waitFor('four seconds counted from one reading', async () => {
      const found = await judged();
      return found.size >= 4 ? found : null;
    }, { timeoutMs: 60000 });
    const said = [...turns].map(([second, t]) => `${second} s: due ${t.afterMs.toFixed(1)} ms after the screen ` +
      `first showed it, ${t.beforeMs.toFixed(1)} ms before the screen was seen to turn`).join('; ');
    for (const [, turn] of turns) {
      assert.ok(turn.afterMs >= -(kDriftMs + kRoundingMs) && turn.beforeMs >= -(kDriftMs + kRoundingMs), said);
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
