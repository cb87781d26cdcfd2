// With animations turned off in GTK, the page is told to reduce motion:
// nothing glides, floats or shakes, and the cat and the mouse step only with
// the clock, while the clock, the bar and the mouse's new places still show.
// Either way the page runs no CSS animation: the stage draws its motion.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

const motionOf = `
  const style = (css) => {
    const element = document.querySelector(css);
    if (!element) return null;
    const s = getComputedStyle(element);
    return { transition: s.transitionProperty + ' ' + s.transitionDuration, animation: s.animationName };
  };
  return {
    reduce: matchMedia('(prefers-reduced-motion: reduce)').matches,
    fill: style('.progress-fill'),
    cat: style('.cat-sprite-wrap'),
    mouse: style('.mouse-wrap'),
    mark: style('.annoyed-mark'),
    markTransform: document.querySelector('.annoyed-mark')?.style.transform ?? null,
    animations: document.getAnimations().length,
  };`;

// Notes, at every redraw that reaches the page, whether the clock changed in it.
const watchRedraws = `
  window.quillbyRedrawLog = [];
  let last = document.querySelector('.timer-display').textContent;
  globalThis.quillbyTrace = () => {
    const now = document.querySelector('.timer-display').textContent;
    window.quillbyRedrawLog.push(now !== last);
    last = now;
  };`;

const stateOf = `
  const mouse = document.querySelector('.mouse-wrap');
  return {
    clock: document.querySelector('.timer-display').textContent,
    width: document.querySelector('.progress-fill').style.width,
    mouse: mouse ? mouse.style.left + ' ' + mouse.style.top : null,
  };`;

describe('reduced motion', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  // Runs the program with or without GTK's animations, starts a focus, lets
  // it count, then abandons it so that the annoyed mark shows.
  async function runFocus(animations) {
    const home = fx.home();
    if (!animations) {
      const gtk = join(home.env.XDG_CONFIG_HOME, 'gtk-3.0');
      mkdirSync(gtk, { recursive: true });
      writeFileSync(join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
    }
    const driver = await h.Driver.start(h.appEnv(fx.display, home));
    try {
      const session = await driver.newSession(h.automationBinary);
      await session.waitForUi();
      await session.script("document.querySelector('.controls .btn').click();");
      const first = await h.waitFor('the mouse to show', async () => {
        const state = await session.script(stateOf);
        return state.mouse ? state : null;
      });
      const later = await h.waitFor(
        'the clock and the mouse to move',
        async () => {
          const state = await session.script(stateOf);
          return state.clock !== first.clock && state.mouse !== first.mouse ? state : null;
        },
        { timeoutMs: 10000 },
      );
      const counting = await session.script(motionOf);
      await session.script(watchRedraws);
      const redraws = await h.waitFor('a few redraws', async () => {
        const log = await session.script('return window.quillbyRedrawLog;');
        return log.length >= 6 ? log : null;
      });
      await session.pressKey('r');
      await h.waitFor('the annoyed mark', () => session.script("return document.querySelector('.annoyed-mark') !== null;"));
      const annoyed = await session.script(motionOf);
      // With full motion the mark shakes four times in a quarter second.
      const shaken =
        animations &&
        (await h.waitFor('the mark to shake', async () => (await session.script(motionOf)).markTransform !== annoyed.markTransform));
      await session.delete();
      return { first, later, counting, redraws, annoyed, shaken };
    } finally {
      await driver.stop();
    }
  }

  test('turned off in GTK, nothing glides or shakes and the page is drawn only on the clock\'s ticks', async () => {
    const { first, later, counting, redraws, annoyed } = await runFocus(false);
    assert.equal(counting.reduce, true, 'the page sees prefers-reduced-motion: reduce');
    for (const part of ['fill', 'cat', 'mouse']) {
      assert.equal(counting[part].transition, 'none 0s', `${part} has no transition`);
    }
    assert.equal(counting.animations, 0);
    assert.deepEqual(redraws, redraws.map(() => true), 'every redraw is a tick of the clock');
    assert.equal(annoyed.mark.animation, 'none');
    // The mark stands at its rest, and nothing is drawn between ticks.
    assert.equal(annoyed.markTransform, 'translateX(0px) rotate(0deg)');
    assert.notEqual(later.clock, first.clock, 'the clock ticks');
    assert.notEqual(later.width, first.width, 'the bar grows');
    assert.notEqual(later.mouse, first.mouse, 'the mouse moves');
  });

  test('by default, the stage draws the glides and the shake, and the page runs no animation', async () => {
    const { counting, redraws, annoyed, shaken } = await runFocus(true);
    assert.equal(counting.reduce, false);
    // A second's step of the bar is a fraction of a pixel and never glides.
    assert.equal(counting.fill.transition, 'none 0s');
    assert.equal(counting.cat.transition, 'all 0s');
    assert.equal(counting.mouse.transition, 'all 0s');
    assert.equal(counting.animations, 0);
    assert.ok(redraws.includes(false), 'the cat and the mouse are drawn between ticks');
    assert.equal(annoyed.mark.animation, 'none');
    assert.equal(shaken, true, 'the mark shakes');
  });
});
