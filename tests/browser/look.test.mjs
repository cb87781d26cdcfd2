// Drawing the screen more cheaply must not change how it looks: each state
// is captured with the shipped stylesheet and again with the costlier rules
// it replaced, and the two captures are compared pixel by pixel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { servedApp } from './harness.mjs';

const withApp = servedApp();

// The rules as they were before the cheaper drawing, laid over the shipped ones.
const formerRules = `.scanlines { mix-blend-mode: multiply; }
.crt-screen { background: #10221a; border-radius: 14px; box-shadow: inset 0 0 40px #000000bf, inset 0 0 3px #000; overflow: hidden; }
.crt-screen::before { display: none; }
.screen-shade { display: none; }
.scanlines, .vignette { border-radius: 0; }
.vignette { box-shadow: inset 0 0 60px 18px #000000a6; }
.vignette::before { display: none; }
.vignette > div { display: none; }
.crt-bezel { box-shadow: 0 0 0 2px #0a0810, 0 20px 50px #0000008c, inset 0 2px 2px #ffffff14; }
.bezel-shade, .bezel-light { display: none; }
.timer-display { width: auto; margin: 6px 0 10px; text-align: center; }
body { background: radial-gradient(ellipse farthest-corner at center, #2a2438 0%, #14101c 70%, #0a0810 100%); }`;

// A change a user would see, to show that the comparison can tell.
const visibleChange = '.scanlines { display: none; }';

// Per channel, out of 255. Where the round corners cut the scan lines and
// the vignette each on its own instead of both at once, a few rim pixels
// come out 3 darker or lighter.
const tolerance = 3;
// Chromium does not always shade an edge the same from one raster to the
// next: on a loaded machine the rounded corner of a button standing on a
// fractional pixel once came out 7 levels apart after a style had come and
// gone. So many pixels beyond the tolerance are such noise; a change a user
// would see moves thousands.
const rasterNoisePixels = 4;

async function capture(page) {
  return (await page.screenshot({ animations: 'disabled' })).toString('base64');
}

// The largest per-channel difference and how many pixels differ beyond the
// tolerance, leaving out the pixels within `inside` ({ left, top, right,
// bottom } in CSS pixels) where it is given.
function compare(page, a, b, { limit = tolerance, inside = null } = {}) {
  return page.evaluate(
    async ([first, second, limit, inside]) => {
      const read = async (base64) => {
        const image = new Image();
        image.src = `data:image/png;base64,${base64}`;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return { width: image.width, data: context.getImageData(0, 0, image.width, image.height).data };
      };
      const [x, y] = await Promise.all([read(first), read(second)]);
      const scale = devicePixelRatio;
      const within = (i) => {
        if (!inside) return false;
        const px = (i / 4) % x.width;
        const py = Math.floor(i / 4 / x.width);
        return px >= Math.floor(inside.left * scale) && px < Math.ceil(inside.right * scale) &&
          py >= Math.floor(inside.top * scale) && py < Math.ceil(inside.bottom * scale);
      };
      let largest = 0;
      let differing = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        if (within(i)) continue;
        let pixel = 0;
        for (let c = 0; c < 4; c++) pixel = Math.max(pixel, Math.abs(x.data[i + c] - y.data[i + c]));
        largest = Math.max(largest, pixel);
        if (pixel > limit) differing++;
      }
      return { largest, differing, sameSize: x.data.length === y.data.length };
    },
    [a, b, limit, inside],
  );
}

async function withRules(page, css, body) {
  const style = await page.addStyleTag({ content: css });
  try {
    return await body();
  } finally {
    await style.evaluate((element) => element.remove());
  }
}

const states = [
  { name: 'ready', setUp: async () => {} },
  {
    name: 'a focus counting with the cat hunting',
    setUp: async (page) => {
      await page.keyboard.press(' ');
      await page.clock.runFor(95 * 1000);
    },
  },
  {
    name: 'an abandoned focus with the annoyed mark',
    setUp: async (page) => {
      await page.keyboard.press(' ');
      await page.clock.runFor(5000);
      await page.keyboard.press('r');
    },
  },
  {
    // The bezel is centred, so here it stands on half pixels.
    name: 'a focus in a window of odd size',
    setUp: async (page) => {
      await page.setViewportSize({ width: 481, height: 803 });
      await page.keyboard.press(' ');
      await page.clock.runFor(5000);
    },
  },
  { name: 'the ROOM tab', setUp: (page) => page.locator('.tab-btn', { hasText: 'ROOM' }).click() },
  { name: 'the HISTORY tab', setUp: (page) => page.locator('.tab-btn', { hasText: 'HISTORY' }).click() },
];

for (const state of states) {
  test(`the screen looks the same, ${state.name}`, async () => {
    await withApp({}, async (page) => {
      await state.setUp(page);
      const shipped = await capture(page);
      const former = await withRules(page, formerRules, () => capture(page));
      const again = await capture(page);
      const changed = await withRules(page, visibleChange, () => capture(page));

      const same = await compare(page, shipped, again);
      assert.ok(same.differing <= rasterNoisePixels, `the page stands still between captures: ${same.differing} pixels differ`);
      const result = await compare(page, shipped, former);
      assert.ok(result.sameSize);
      assert.ok(result.differing <= rasterNoisePixels, `${result.differing} pixels differ, by up to ${result.largest}`);
      const control = await compare(page, shipped, changed);
      assert.ok(control.differing > 10000, 'a visible change is caught');
    });
  });
}

// Everything the screen holds is hidden; the screen itself stays.
const emptyScreen = '.crt-screen * { visibility: hidden !important; }';

// Each state, and one where what the screen holds is pushed past its edges:
// outside the screen, the page looks as it does with the screen empty.
const pushedOut = {
  name: 'with its content pushed past its edges',
  setUp: (page) => page.addStyleTag({
    content: '.cat-stage { translate: -220px -160px; } .stats-row { translate: 200px 120px; }',
  }),
};
for (const state of [...states, pushedOut]) {
  test(`nothing the screen holds is drawn outside it, ${state.name}`, async () => {
    await withApp({}, async (page) => {
      await state.setUp(page);
      const inside = await page.locator('.crt-screen').evaluate((e) => {
        const { left, top, right, bottom } = e.getBoundingClientRect();
        return { left, top, right, bottom };
      });
      const shown = await capture(page);
      const empty = await withRules(page, emptyScreen, () => capture(page));
      const result = await compare(page, shown, empty, { limit: 0, inside });
      assert.ok(result.sameSize);
      assert.equal(result.differing, 0, `largest difference ${result.largest}`);
      const control = await compare(page, shown, empty, { limit: 0 });
      assert.ok(control.differing > 1000, 'the screen\'s content is caught where it is');
    });
  });
}
