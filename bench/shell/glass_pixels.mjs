// The screen's glass drawn by the shell over the web view (test builds, on
// request) against the page's own, in whole-window captures, on every tab
// and dialog, at 480 x 800, at the smallest size, at an odd size and at
// scale 2, and over GPU compositing (llvmpipe): how many pixels differ
// beyond the look tests' tolerance, outside what the page draws over its
// glass (where a layer over the whole view cannot give the same pixels) and
// inside it.
//   node bench/shell/glass_pixels.mjs
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import * as h from '../../tests/window/window_harness.mjs';

const run = promisify(execFile);

// Per channel, out of 255, as in the page's look tests.
const tolerance = 3;
// The pixels on the arc of a round corner are shaded by coverage, which the
// shell and WebKit work out each its own way: there, up to this much.
const rimTolerance = 12;
const rasterNoisePixels = 4;

// A window's pixels as 0xRRGGBB, through xwd (32 bits a pixel on Xvfb).
async function capture(env, id) {
  const { stdout: data } = await run('xwd', ['-id', String(id), '-silent'], { env, encoding: 'buffer', maxBuffer: 1 << 28 });
  const field = (i) => data.readUInt32BE(i * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, colours] =
    [field(0), field(4), field(5), field(7), field(11), field(12), field(19)];
  if (bitsPerPixel !== 32) throw new Error(`xwd gave ${bitsPerPixel} bits a pixel`);
  const start = headerSize + colours * 12;
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = start + y * bytesPerLine + x * 4;
      pixels[y * width + x] = (byteOrder === 0 ? data.readUInt32LE(at) : data.readUInt32BE(at)) & 0xffffff;
    }
  }
  return { width, height, pixels };
}

const sameImage = (a, b) => a.width === b.width && a.height === b.height && a.pixels.every((p, i) => p === b.pixels[i]);

// A capture of what the page drew last: after its next two frames, once
// the window differs from `previous` where a change is due, and once two
// captures in a row are alike.
async function captureAfter(session, env, id, { previous = null } = {}) {
  await session.script('window.quillbyFramed = false; requestAnimationFrame(() => requestAnimationFrame(() => { window.quillbyFramed = true; }));');
  await h.waitFor('two frames', () => session.script('return window.quillbyFramed;'));
  let last = await h.waitFor('the window to change', async () => {
    const now = await capture(env, id);
    return previous && sameImage(previous, now) ? null : now;
  }, { timeoutMs: 20000, intervalMs: 200 });
  return h.waitFor('the window to stand still', async () => {
    const next = await capture(env, id);
    const still = sameImage(last, next);
    last = next;
    return still ? next : null;
  }, { timeoutMs: 20000, intervalMs: 300 });
}

// How many pixels differ beyond the tolerance, leaving out `skipped` (device
// pixel rectangles [left, top, right, bottom]), or all but those with
// `only`; `rims` get rimTolerance.
function compare(a, b, { skipped = [], rims = [], only = false } = {}) {
  const inside = (boxes, x, y) => boxes.some(([l, t, r, bt]) => x >= l && x < r && y >= t && y < bt);
  let differing = 0;
  let largest = 0;
  const where = [];
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      if (inside(skipped, x, y) !== only) continue;
      const p = a.pixels[y * a.width + x];
      const q = b.pixels[y * a.width + x];
      let d = 0;
      for (const shift of [0, 8, 16]) d = Math.max(d, Math.abs(((p >> shift) & 255) - ((q >> shift) & 255)));
      largest = Math.max(largest, d);
      if (d > (inside(rims, x, y) ? rimTolerance : tolerance)) {
        differing++;
        if (where.length < 4) where.push(`${x},${y}`);
      }
    }
  }
  return { differing, largest, where: where.join(' ') };
}

// What the page draws over its glass (positioned or translucent elements,
// with their glow), and the screen's round corners, in device pixels.
const layout = `
  const k = devicePixelRatio;
  const screen = document.querySelector('.crt-screen');
  const glass = '.scanlines, .vignette, .screen-shade';
  const over = [];
  for (const e of screen.querySelectorAll('*')) {
    if (e.closest(glass)) continue;
    const style = getComputedStyle(e);
    if (style.position === 'static' && Number(style.opacity) >= 1) continue;
    const r = e.getBoundingClientRect();
    if (r.width && r.height) over.push([r.left - 16, r.top - 16, r.right + 16, r.bottom + 16].map((v) => Math.round(v * k)));
  }
  const s = screen.getBoundingClientRect();
  const c = 15;
  const rims = [[s.left, s.top], [s.right - c, s.top], [s.left, s.bottom - c], [s.right - c, s.bottom - c]]
    .map(([x, y]) => [x, y, x + c, y + c].map((v) => Math.round(v * k)));
  const screenBox = [s.left, s.top, s.right, s.bottom].map((v) => Math.round(v * k));
  return { over, rims, screenBox };`;

const byShell = "document.documentElement.classList.add('shell-glass');";
const byPage = "document.documentElement.classList.remove('shell-glass');";
const noGlass = "document.head.insertAdjacentHTML('beforeend', '<style id=\"no-glass\">.scanlines, .vignette { display: none !important; }</style>');";
const glassBack = "document.getElementById('no-glass')?.remove();";

const states = [
  { name: 'the TIMER tab', setUp: "document.querySelectorAll('.tab-btn')[0].click();" },
  { name: 'the ROOM tab', setUp: "document.querySelectorAll('.tab-btn')[1].click();" },
  { name: 'the HISTORY tab', setUp: "document.querySelectorAll('.tab-btn')[2].click();" },
  { name: 'the cat picker', setUp: "document.querySelectorAll('.tab-btn')[0].click(); document.querySelector('.change-cat-btn').click();" },
  { name: 'SETTINGS', setUp: "document.querySelector('.picker-close')?.click(); document.querySelector('.settings-btn').click();" },
];

const windows = [
  { name: '480 x 800', size: { width: 480, height: 800 } },
  { name: 'the smallest, 400 x 680', size: { width: 400, height: 680 } },
  { name: 'an odd size, 457 x 733', size: { width: 457, height: 733 } },
  { name: 'scale 2', size: { width: 480, height: 800 }, env: { GDK_SCALE: '2' } },
];

async function withProgram(display, extraEnv, size, body) {
  const home = h.makeHome();
  const env = { ...h.appEnv(display, home), QUILLBY_SCREEN_GLASS: 'shell', ...extraEnv };
  const driver = await h.Driver.start(env);
  try {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const id = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    await session.setWindowRect(size);
    // The cat stands still, so that only the glass changes between captures.
    await session.script("document.head.insertAdjacentHTML('beforeend', '<style>.cat-stage * { visibility: hidden !important; }</style>');");
    await body(session, (options) => captureAfter(session, env, id, options));
    await session.delete();
  } finally {
    await driver.stop();
    await new Promise((resolve) => setTimeout(resolve, 500));
    home.remove();
  }
}

const row = (r) => `${String(r.differing).padStart(6)} px (up to ${String(r.largest).padStart(3)})`;

await h.withFixtures(async ({ display }) => {
  console.log('Pixels beyond the tolerance (3 a channel; 12 on the round corners\' arcs), shell\'s glass against the page\'s');
  console.log(`  ${'window, state'.padEnd(44)} ${'outside'.padEnd(24)} ${'over the glass'.padEnd(24)} glass seen`);
  for (const win of windows) {
    await withProgram(display, win.env ?? {}, win.size, async (session, shot) => {
      for (const state of states) {
        await session.script(state.setUp);
        await session.script(byShell);
        const shell = await shot();
        const dialog = await session.script("return document.querySelector('.crt-screen').hasAttribute('inert');");
        await session.script(byPage);
        const page = await shot({ previous: dialog ? null : shell });
        await session.script(noGlass);
        const bare = await shot({ previous: page });
        await session.script(glassBack + byShell);
        const { over, rims } = await session.script(layout);
        const outside = compare(shell, page, { skipped: over, rims });
        const inside = compare(shell, page, { skipped: over, only: true });
        const seen = compare(page, bare);
        console.log(`  ${`${win.name}, ${state.name}`.padEnd(44)} ${row(outside)}  ${row(inside)}  ${seen.differing}${outside.where ? `   first at ${outside.where}` : ''}`);
      }
    });
  }

  // Over WebKit's own compositing, forced on (llvmpipe), where the two
  // paths drew the page alike.
  const runs = {};
  for (const [mode, env] of [['cpu', { QUILLBY_GPU_COMPOSITING: 'off' }], ['gpu', { QUILLBY_GPU_COMPOSITING: 'on', MESA_SHADER_CACHE_DISABLE: 'true' }]]) {
    await withProgram(display, env, { width: 480, height: 800 }, async (session, shot) => {
      await session.script(byShell);
      // The first frames of GPU compositing may show the page's background only.
      const bezel = await session.script("const r = document.querySelector('.crt-bezel').getBoundingClientRect(); return [Math.round(r.left + 8), Math.round(r.top + r.height / 2)];");
      const shell = await h.waitFor('the bezel to show', async () => {
        const c = await shot();
        return c.pixels[bezel[1] * c.width + bezel[0]] !== c.pixels[0] ? c : null;
      }, { timeoutMs: 30000, intervalMs: 0 });
      await session.script(byPage);
      const page = await shot({ previous: shell });
      await session.script(noGlass);
      const bare = await shot({ previous: page });
      runs[mode] = { shell, page, bare };
    });
  }
  const { cpu, gpu } = runs;
  const one = (image, i) => ({ width: 1, height: 1, pixels: [image.pixels[i]] });
  let alike = 0;
  let differing = 0;
  let pageDiffering = 0;
  for (let i = 0; i < cpu.bare.pixels.length; i++) {
    if (compare(one(cpu.bare, i), one(gpu.bare, i)).differing) continue;
    alike++;
    differing += compare(one(gpu.shell, i), one(cpu.shell, i)).differing;
    pageDiffering += compare(one(gpu.page, i), one(cpu.page, i)).differing;
  }
  console.log(`GPU compositing against painting on the CPU, over the ${alike} of ${cpu.bare.pixels.length} pixels where both drew the page alike:`);
  console.log(`  the shell's glass: ${differing} pixels differ; the page's own glass: ${pageDiffering}`);
});
