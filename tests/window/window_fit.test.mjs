// The window's opening size on screens of several sizes, without a window
// manager, which would move and shrink the window itself: it opens at
// 480 x 800 where that fits the monitor's work area, shorter where it does
// not, never below its 400 x 680 minimum, and centred.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// A title bar and borders of up to this many logical pixels fit beside the
// window once a window manager frames it.
const kFrameHeight = 48;

describe('opening size', { skip: skip ?? false, timeout: 180000 }, () => {
  const cases = [
    { name: 'a screen with room for 480 x 800', width: 1280, height: 1024, scale: 1, expect: 'full' },
    { name: 'a 1366 x 768 screen', width: 1366, height: 768, scale: 1, expect: 'fitted' },
    { name: 'a screen too short even for the minimum', width: 1024, height: 700, scale: 1, expect: 'minimum' },
    { name: '2560 x 1600 at GDK_SCALE=2', width: 2560, height: 1600, scale: 2, expect: 'fitted' },
  ];
  for (const c of cases) {
    test(c.name, async (t) => {
      const fx = await h.testFixtures(t, { width: c.width, height: c.height, windowManager: false });
      const home = fx.home();
      const env = { ...h.appEnv(fx.display, home), GDK_SCALE: String(c.scale) };
      const { child, stderr } = fx.launch(h.shippedBinary, [], { env });
      const id = await h.windowNamed(env, 'Quillby', { pid: child.pid });
      // The window is placed once it maps; its size and place are read then.
      const geometry = await h.waitFor('the mapped window', async () => {
        const info = (await h.run('xwininfo', ['-id', id], env)).stdout;
        if (!/Map State: IsViewable/.test(info)) return null;
        const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
        return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'),
          height: field('Height') };
      });
      // X11 measures in device pixels: the logical sizes times the scale.
      const s = c.scale;
      const logical = { width: geometry.width / s, height: geometry.height / s };
      const screen = { width: c.width / s, height: c.height / s };
      const where = `${JSON.stringify(geometry)} on ${c.width} x ${c.height}`;
      assert.equal(logical.width, 480, where);
      if (c.expect === 'full') {
        assert.equal(logical.height, 800, where);
      } else if (c.expect === 'minimum') {
        assert.equal(logical.height, 680, where);
      } else {
        assert.ok(logical.height < 800 && logical.height >= 680, where);
        assert.ok(logical.height + kFrameHeight <= screen.height, `leaves room for a title bar: ${where}`);
        assert.ok(logical.height + kFrameHeight >= screen.height - 1, `and no more: ${where}`);
      }
      assert.ok(Math.abs(geometry.x - (c.width - geometry.width) / 2) <= 1, `centred across: ${where}`);
      assert.ok(Math.abs(geometry.y - (c.height - geometry.height) / 2) <= 1, `centred down: ${where}`);
      const minimum = (await h.run('xprop', ['-id', id, 'WM_NORMAL_HINTS'], env)).stdout;
      assert.match(minimum, new RegExp(`program specified minimum size: ${400 * s} by ${680 * s}`));
      child.kill('SIGTERM');
      assert.deepEqual(await h.exitOf(child), { code: 0, signal: null }, stderr());
    });
  }
});
