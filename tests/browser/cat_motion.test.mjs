// The cat stage draws its motion itself, in whole pixels: in steady states
// the page runs no CSS animation or transition, and what it shows at the
// moments it draws matches the smooth animations it stands for, within a
// small tolerance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { minutes, servedApp } from './harness.mjs';

const withApp = servedApp();

const animations = (page) =>
  page.evaluate(() => document.getAnimations().map((a) => a.animationName ?? a.transitionProperty ?? 'script'));

test('in the steady states the page runs no animation or transition', async () => {
  const states = [
    { name: 'ready, cat idle', setUp: async () => {} },
    {
      name: 'focus, cat hunting',
      setUp: async (page) => {
        await page.keyboard.press(' ');
        await page.clock.runFor(5000);
      },
    },
    {
      name: 'break, cat asleep',
      setUp: async (page) => {
        await page.clock.runFor(minutes(25));
      },
    },
  ];
  const storage = { 'quillby-care': JSON.stringify({ happiness: 90, health: 90, lastEvaluatedDate: '2026-03-07' }) };
  await withApp({ storage }, async (page) => {
    for (const state of states) {
      await state.setUp(page);
      assert.deepEqual(await animations(page), [], state.name);
    }
    // The happy cat's heart floated through all three, and the z z z here.
    assert.deepEqual(await page.locator('.cat-stage > *').evaluateAll((els) => els.map((e) => e.className)), [
      'cat-sprite-wrap',
      'zzz',
      'mood-hearts',
    ]);
  });
});

// The random numbers the page draws, so that the mouse's places are known:
// (125, 20), then (90, 49.96), then (146, 34).
const places = [0.5, 0.25, 0, 0.999, 0.8, 0.6];
function fixRandom(sequence) {
  let i = 0;
  Math.random = () => sequence[i++ % sequence.length];
}

// The keyframes and curves that the stage's motion follows, as the browser
// would run them.
const floatUp = (easing) => [
  { offset: 0, opacity: 0.9, transform: 'translateY(0)', easing },
  { offset: 0.5, opacity: 0.4, transform: 'translateY(-8px)', easing },
  { offset: 1, opacity: 0.9, transform: 'translateY(0)' },
];
const shake = [
  { offset: 0, transform: 'translateX(-1px) rotate(-4deg)', easing: 'ease-in-out' },
  { offset: 0.5, transform: 'translateX(1px) rotate(4deg)', easing: 'ease-in-out' },
  { offset: 1, transform: 'translateX(-1px) rotate(-4deg)' },
];
const glide = (from, to) => [
  { left: `${from[0]}px`, top: `${from[1]}px` },
  { left: `${to[0]}px`, top: `${to[1]}px` },
];

// Per channel, out of 255: the text's glow and edges blend a little
// differently at a fraction of a pixel.
const channelTolerance = 24;

async function captureStage(page) {
  const box = await page.locator('.cat-stage').boundingBox();
  const clip = { x: Math.floor(box.x) - 8, y: Math.floor(box.y) - 16, width: Math.ceil(box.width) + 16, height: Math.ceil(box.height) + 24 };
  return (await page.screenshot({ clip })).toString('base64');
}

// How many pixels differ by more than the tolerance, and by how much at most.
function compare(page, a, b) {
  return page.evaluate(
    async ([first, second, limit]) => {
      const read = async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [x, y] = await Promise.all([read(first), read(second)]);
      let largest = 0;
      let differing = 0;
      for (let i = 0; i < x.length; i += 4) {
        let pixel = 0;
        for (let c = 0; c < 4; c++) pixel = Math.max(pixel, Math.abs(x[i + c] - y[i + c]));
        largest = Math.max(largest, pixel);
        if (pixel > limit) differing++;
      }
      return { largest, differing };
    },
    [a, b, channelTolerance],
  );
}

// Captures the stage as drawn, then with its element running the smooth
// animation at the same moment, then with that moved by one drawn step, and
// puts the element back as it was. Returns how far the drawn stage is from
// the smooth one, and how far one step moves it.
async function drawnAndSmooth(page, selector, keyframes, options, elapsed, stepPx) {
  const drawn = await captureStage(page);
  const saved = await page.locator(selector).evaluate((element, [frames, timing, at]) => {
    const style = element.getAttribute('style');
    element.style.removeProperty('transform');
    element.style.removeProperty('opacity');
    const animation = element.animate(frames, { ...timing, fill: 'both' });
    animation.pause();
    animation.currentTime = at;
    element.quillbySmooth = animation;
    return style;
  }, [keyframes, options, elapsed]);
  const smooth = await captureStage(page);
  await page.locator(selector).evaluate((element, step) => {
    element.style.marginLeft = `${step}px`;
    element.style.marginTop = `${step}px`;
  }, stepPx);
  const stepped = await captureStage(page);
  await page.locator(selector).evaluate((element, style) => {
    element.quillbySmooth.cancel();
    element.setAttribute('style', style);
  }, saved);
  return { drawn: await compare(page, drawn, smooth), step: await compare(page, smooth, stepped) };
}

const cases = [
  {
    name: 'the z z z over the sleeping cat',
    // The steady motions are drawn with the clock's ticks and the frame
    // steps, and a few times a second between them; at those moments they
    // stand where the smooth animation does, to the pixel.
    moments: [1000, 2000, 3000, 4000],
    setUp: async (page) => {
      await page.keyboard.press(' ');
      await page.clock.runFor(minutes(25));
    },
    selector: '.zzz',
    frames: () => floatUp('ease-in-out'),
    options: { duration: 2400, iterations: Infinity },
  },
  {
    name: 'the happy cat\'s heart',
    storage: { 'quillby-care': JSON.stringify({ happiness: 90, health: 90, lastEvaluatedDate: '2026-03-07' }) },
    // The idle cat's frame steps.
    moments: [500, 1000, 1500, 2000],
    setUp: async () => {},
    selector: '.mood-hearts',
    frames: () => floatUp('ease-in-out'),
    options: { duration: 2200, iterations: Infinity },
  },
  {
    name: 'the pulse hearts after a treat',
    storage: { 'quillby-care': JSON.stringify({ treats: 3, lastEvaluatedDate: '2026-03-07' }) },
    moments: [100, 300, 600],
    setUp: async (page) => {
      await page.keyboard.press('2');
      await page.keyboard.press('f');
    },
    selector: '.pulse-hearts',
    frames: () => floatUp('ease-out'),
    options: { duration: 900, iterations: 1 },
  },
  {
    name: 'the annoyed mark',
    moments: [30, 60, 100, 190],
    setUp: async (page) => {
      await page.keyboard.press(' ');
      await page.clock.runFor(1000);
      await page.keyboard.press('r');
    },
    selector: '.annoyed-mark',
    frames: () => shake,
    options: { duration: 250, iterations: Infinity },
  },
  {
    name: 'the mouse gliding to its next place',
    // The hunting cat's frame steps, which the glide rides on.
    moments: [1300, 1560, 1820, 2340],
    setUp: async (page) => {
      await page.keyboard.press(' ');
    },
    selector: '.mouse-wrap',
    // Each move glides from the place before it.
    frames: (at) => (at < 2200 ? glide([125, 20], [90, 49.96]) : glide([90, 49.96], [146, 34])),
    options: { duration: 1000, easing: 'ease' },
    // A cell of the mouse's art.
    stepPx: 4.4,
    elapsed: (at) => (at < 2200 ? at - 1100 : at - 2200),
  },
];

for (const c of cases) {
  test(`drawn a pixel at a time, ${c.name} matches the smooth animation`, async () => {
    await withApp({ storage: c.storage ?? {}, init: fixRandom, initArg: places }, async (page) => {
      await c.setUp(page);
      let now = 0;
      for (const at of c.moments) {
        await page.clock.runFor(at - now);
        now = at;
        const elapsed = c.elapsed ? c.elapsed(at) : at;
        const { drawn, step } = await drawnAndSmooth(page, c.selector, c.frames(at), c.options, elapsed, c.stepPx ?? 1);
        assert.ok(step.differing > 20, `at ${at} ms the comparison tells a step apart`);
        // No further from the smooth animation than one of its drawn steps
        // moves it, give or take the blending of the edges: the fastest
        // glides and the shake's turn lag by up to a step.
        assert.ok(
          drawn.differing <= 1.25 * step.differing,
          `at ${at} ms ${drawn.differing} pixels differ, a step moves ${step.differing}`,
        );
      }
    });
  });
}
