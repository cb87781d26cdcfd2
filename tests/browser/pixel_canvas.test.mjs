import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serveDist, openApp } from './harness.mjs';

const pages = fileURLToPath(new URL('../../build/wasm/ui/test-pages/pixel_canvas/', import.meta.url));

let server;
let app;
before(async () => {
  server = await serveDist(pages);
  app = await openApp({ server, clock: false, ready: 'canvas' });
});
after(async () => {
  await app.close();
  await server.close();
});

// The bitmap's cells as "#rrggbbaa" texts, one per cell, read back from the
// canvas with getImageData at each cell's top-left pixel.
const cells = (selector, cellPx) =>
  app.page.locator(selector).evaluate((canvas, px) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rows = [];
    for (let y = 0; y < canvas.height; y += px) {
      const row = [];
      for (let x = 0; x < canvas.width; x += px) {
        const i = (y * canvas.width + x) * 4;
        row.push('#' + [...data.slice(i, i + 4)].map((v) => v.toString(16).padStart(2, '0')).join(''));
      }
      rows.push(row);
    }
    return rows;
  }, cellPx);

test('shown sizes follow displaySize and the grid, unrounded, with a small bitmap', async () => {
  const cases = [
    ['.cat-176', 176, 158.4, 80, 72],
    ['.cat-140', 140, 126, 80, 72],
    ['.cat-72', 72, 64.8, 80, 72],
    ['.mouse', 44, 35.2, 40, 32],
    ['.empty', 192, 76.8, 20, 8],
  ];
  for (const [selector, width, height, bitmapW, bitmapH] of cases) {
    const box = await app.page.locator(selector).evaluate((e) => {
      const r = e.getBoundingClientRect();
      return {
        w: r.width, h: r.height, sw: e.style.width, sh: e.style.height,
        bw: e.width, bh: e.height, mode: getComputedStyle(e).imageRendering,
      };
    });
    // Layout keeps sizes in 1/64 px, so the box is compared within that.
    assert.deepEqual([box.sw, box.sh], [`${width}px`, `${height}px`], selector);
    assert.ok(Math.abs(box.w - width) <= 1 / 64, `${selector} width ${box.w}`);
    assert.ok(Math.abs(box.h - height) <= 1 / 64, `${selector} height ${box.h}`);
    assert.deepEqual([box.bw, box.bh, box.mode], [bitmapW, bitmapH, 'pixelated'], selector);
  }
});

test('later rectangles win, the grid clips, uncovered cells stay transparent', async () => {
  const red = '#ff0000ff', green = '#00ff00ff', blue = '#0000ffff', clear = '#00000000';
  assert.deepEqual(await cells('.probe', 4), [
    [red, red, clear, clear],
    [red, green, green, clear],
    [clear, green, green, clear],
    [clear, clear, clear, blue],
  ]);
  // Every pixel of a cell is the cell's colour: nothing is blended.
  assert.deepEqual((await cells('.probe', 1))[7].slice(0, 8), [red, red, red, red, green, green, green, green]);
  const empty = await cells('.empty', 4);
  assert.ok(empty.flat().every((c) => c === clear));
});

test('the cat is painted cell by cell in its colours', async () => {
  const cat = await cells('.cat-176', 4);
  assert.equal(cat[6][4], '#1b1023ff');   // on the head's rim
  assert.equal(cat[8][9], '#f0a3a3ff');   // the nose
  assert.equal(cat[0][0], '#00000000');
});

test('extra style entries replace the computed ones of the same name', async () => {
  const style = await app.page.locator('.styled').evaluate((e) => [e.style.width, e.style.height, e.style.opacity]);
  assert.deepEqual(style, ['50px', '30px', '0.5']);
  assert.deepEqual(await app.page.locator('.styled').evaluate((e) => [e.width, e.height]), [8, 8]);
});

test('a canvas repaints when its rectangles change, and not otherwise', async () => {
  const { page } = app;
  await page.evaluate(() => {
    window.paints = 0;
    window.putRects = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      window.paints++;
      window.putRects.push(args.slice(3));
      return put.apply(this, args);
    };
  });
  await page.locator('#same').click();
  assert.equal(await page.evaluate(() => window.paints), 0);
  const before = await cells('.probe', 1);
  await page.locator('#change').click();
  // The probe and the styled copy share the changed rectangles.
  assert.equal(await page.evaluate(() => window.paints), 2);
  // Only the pixels around the changed cells are put, so the page repaints
  // no more of the canvas than changed: the green 2 x 2 cells turned yellow,
  // save the one the red square covers.
  assert.deepEqual(await page.evaluate(() => window.putRects), [[4, 4, 8, 8], [2, 2, 4, 4]]);
  const after = await cells('.probe', 1);
  const yellow = '#ffff00ff';
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) {
      const green = before[y][x] === '#00ff00ff';
      assert.equal(after[y][x], green ? yellow : before[y][x], `pixel ${x}, ${y}`);
    }
  }
});
