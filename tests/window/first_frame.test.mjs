// What the window shows before the page paints: with the page held back
// (the store check waits at its gate), the window is drawn in the page's own
// dark colour, never the light grey or white of a bare window and view.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { constants } from 'node:fs';
import { open } from 'node:fs/promises';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// The pixels of an X window as xwd writes them (ZPixmap, 24 or 32 bits a
// pixel), as a list of "rrggbb" with the count of each.
async function windowColours(env, id) {
  const data = await new Promise((resolveData, reject) => {
    execFile('xwd', ['-id', id, '-silent'], { env, encoding: 'buffer', maxBuffer: 64 << 20 }, (error, stdout) =>
      error ? reject(error) : resolveData(stdout));
  });
  const field = (i) => data.readUInt32BE(i * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine] =
    [field(0), field(4), field(5), field(7), field(11), field(12)];
  const masks = [field(14), field(15), field(16)];
  const colourEntries = field(19);
  const start = headerSize + colourEntries * 12;
  const bytes = bitsPerPixel / 8;
  const channel = (pixel, mask) => {
    const shift = Math.log2(mask & -mask);
    return ((pixel & mask) >>> shift) & 0xff;
  };
  const counts = new Map();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const at = start + y * bytesPerLine + x * bytes;
      let pixel = 0;
      for (let b = 0; b < bytes; b++) {
        const byte = data[at + b];
        pixel = byteOrder === 0 ? pixel | (byte << (8 * b)) : (pixel << 8) | byte;
      }
      pixel >>>= 0;
      const hex = masks.map((m) => channel(pixel, m).toString(16).padStart(2, '0')).join('');
      counts.set(hex, (counts.get(hex) ?? 0) + 1);
    }
  }
  return { width, height, counts };
}

test('before the page paints, the window shows the page\'s dark colour', { skip: skip ?? false, timeout: 120000 },
  async (t) => {
    const fx = await h.testFixtures(t);
    const home = fx.home();
    const checkGate = join(home.root, 'check-gate');
    assert.equal((await h.run('mkfifo', [checkGate])).code, 0);
    // Opening the pipe for writing and closing it releases the check, where
    // it still waits.
    fx.cleanup(async () => {
      try {
        await (await open(checkGate, constants.O_WRONLY | constants.O_NONBLOCK)).close();
      } catch {
        // Nobody reads it any more.
      }
    });
    const env = { ...h.appEnv(fx.display, home), QUILLBY_TEST_STORE_CHECK_GATE: checkGate };
    const driver = await fx.driver(env);
    const session = await fx.session(driver, h.automationBinary);
    const id = await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] });
    assert.notEqual(await session.script('return location.protocol;'), 'quillby:', 'the page is held back');

    // A window not yet drawn reads black; the first drawing shows its colour.
    const shown = await h.waitFor('the window drawn', async () => {
      const colours = await windowColours(env, id);
      return colours.counts.has('000000') ? null : colours;
    });
    const all = shown.width * shown.height;
    const [[main, count]] = [...shown.counts].sort((a, b) => b[1] - a[1]);
    assert.equal(main, '14101c', `the most common colour of ${shown.width} x ${shown.height}`);
    assert.equal(count, all, `every pixel: ${JSON.stringify([...shown.counts].slice(0, 5))}`);
  });
