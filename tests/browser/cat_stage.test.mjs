import { test } from 'node:test';
import assert from 'node:assert/strict';
import { minutes, servedApp } from './harness.mjs';

const withApp = servedApp();

// One cell of a canvas as "#rrggbbaa", read back at its top-left pixel.
const cell = (page, selector, x, y) =>
  page.locator(selector).evaluate((canvas, [cx, cy]) => {
    const d = canvas.getContext('2d').getImageData(cx * 4, cy * 4, 1, 1).data;
    return '#' + [...d].map((v) => v.toString(16).padStart(2, '0')).join('');
  }, [x, y]);
const bitmap = (page, selector) =>
  page.locator(selector).evaluate((canvas) => canvas.toDataURL());
const marks = (page) =>
  page.locator('.cat-stage > *').evaluateAll((els) => els.map((e) => e.className));
const catCanvas = '.cat-stage .cat-sprite-wrap canvas';
const mouseCanvas = '.cat-stage .mouse-wrap canvas';
const outline = '#1b1023ff';

test('the idle cat steps every 500 ms and blinks at frames 5 and 11', async () => {
  await withApp({}, async (page) => {
    // The left eye's top cell is dark while the eye is open.
    const eye = () => cell(page, catCanvas, 6, 5);
    assert.equal(await eye(), outline);
    await page.clock.runFor(2499);
    assert.equal(await eye(), outline);
    await page.clock.runFor(1);  // frame 5
    assert.notEqual(await eye(), outline);
    await page.clock.runFor(500);  // frame 6
    assert.equal(await eye(), outline);
    await page.clock.runFor(2500);  // frame 11
    assert.notEqual(await eye(), outline);
  });
});

test('the hunting cat twitches its tail and the mouse bobs on odd frames, every 260 ms', async () => {
  await withApp({}, async (page) => {
    await page.keyboard.press(' ');
    const even = await bitmap(page, catCanvas);
    // The mouse's dark block starts at row 3 on even frames, row 4 on odd ones.
    assert.equal(await cell(page, mouseCanvas, 2, 3), outline);
    await page.clock.runFor(259);
    assert.equal(await bitmap(page, catCanvas), even);
    await page.clock.runFor(1);
    assert.notEqual(await bitmap(page, catCanvas), even);
    assert.equal(await cell(page, mouseCanvas, 2, 3), '#00000000');
    assert.equal(await cell(page, mouseCanvas, 2, 4), outline);
    await page.clock.runFor(260);
    assert.equal(await bitmap(page, catCanvas), even);
    assert.equal(await cell(page, mouseCanvas, 2, 3), outline);
  });
});

test('the mouse is placed at once when the hunt begins, then every 1100 ms, inside its field', async () => {
  await withApp({}, async (page) => {
    assert.equal(await page.locator('.mouse-wrap').count(), 0);
    await page.keyboard.press(' ');
    const place = () =>
      page.locator('.mouse-wrap').evaluate((e) => [parseFloat(e.style.left), parseFloat(e.style.top)]);
    const seen = [await place()];
    // The page glides nothing itself: the stage draws the glide.
    assert.deepEqual(await page.evaluate(() => document.getAnimations().length), 0);
    await page.clock.runFor(1099);
    assert.deepEqual(await place(), seen[0]);
    // Each glide has landed 1000 ms after its move.
    for (let i = 0; i < 5; i++) {
      await page.clock.runFor(i === 0 ? 1001 : 1100);
      seen.push(await place());
    }
    for (const [x, y] of seen) {
      assert.ok(x >= 90 && x < 160, `x ${x}`);
      assert.ok(y >= 10 && y < 50, `y ${y}`);
    }
    assert.ok(new Set(seen.map(String)).size > 1);
  });
});

test('a paused focus shows the idle cat without a mouse, a paused break the sleeping cat', async () => {
  await withApp({}, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(3000);
    await page.keyboard.press(' ');
    assert.deepEqual(await marks(page), ['cat-sprite-wrap']);
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25));
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'zzz']);
    assert.equal(await page.locator('.zzz').textContent(), 'z z z');
    await page.keyboard.press(' ');
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'zzz']);
    assert.equal(await page.locator('.zzz').getAttribute('aria-hidden'), 'true');
  });
});

test('a second abandon 2000 ms after the first keeps the cat annoyed until 2400 ms after it', async () => {
  const storage = { 'quillby-care': JSON.stringify({ happiness: 90, health: 90, lastEvaluatedDate: '2026-03-07' }) };
  await withApp({ storage }, async (page) => {
    // A happy cat shows its heart, and keeps its tint but not its heart when annoyed.
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'mood-hearts']);
    const filter = () => page.locator('.cat-sprite-wrap').evaluate((e) => e.style.filter);
    assert.equal(await filter(), 'brightness(1.05) saturate(1.15)');
    await page.keyboard.press(' ');
    await page.clock.runFor(1000);
    await page.keyboard.press('r');
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'annoyed-mark']);
    assert.equal(await page.locator('.annoyed-mark').textContent(), '!');
    assert.equal(await filter(), 'brightness(1.05) saturate(1.15)');
    await page.keyboard.press(' ');
    await page.clock.runFor(2000);
    await page.keyboard.press('r');
    await page.clock.runFor(2399);
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'annoyed-mark']);
    await page.clock.runFor(1);
    assert.deepEqual(await marks(page), ['cat-sprite-wrap', 'mood-hearts']);
  });
});

// Keeps count of the page's live timers, from before it loads.
const countTimers = () => {
  const live = new Set();
  window.liveTimers = live;
  const wrap = (start, clear, once) => {
    window[clear] = ((real) => (id) => {
      live.delete(id);
      return real(id);
    })(window[clear]);
    window[start] = ((real) => (fn, ms, ...rest) => {
      const id = real((...a) => {
        if (once) live.delete(id);
        return fn(...a);
      }, ms, ...rest);
      live.add(id);
      return id;
    })(window[start]);
  };
  wrap('setInterval', 'clearInterval', false);
  wrap('setTimeout', 'clearTimeout', true);
};

test('a tab switch that removes the stage leaves no pending timer behind', async () => {
  await withApp({ init: countTimers }, async (page) => {
    await page.clock.runFor(10);
    const live = () => page.evaluate(() => window.liveTimers.size);
    assert.equal(await live(), 1);  // the stage's one timer
    await page.keyboard.press(' ');
    assert.equal(await live(), 2);  // the tick and the stage's timer, for the frames and the mouse
    await page.keyboard.press('3');
    assert.equal(await live(), 1);  // the tick goes on
    await page.keyboard.press('2');
    assert.equal(await live(), 2);  // and the room's own cat has its timer
    await page.keyboard.press('1');
    await page.clock.runFor(1000);
    await page.keyboard.press('r');
    await page.keyboard.press('3');
    // The shell hears of the reset with the next second, when no tick is left
    // to carry it.
    await page.clock.runFor(1000);
    assert.equal(await live(), 1);  // the annoyed cat's clear goes on without its stage
    await page.clock.runFor(1400);
    assert.equal(await live(), 0);
  });
});
