// A window that other windows hide completely stops drawing, like a
// minimised one, while its countdown goes on; it draws again as soon as any
// part of it shows.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const viewer = join(h.binDir, 'bench', 'shell', 'quillby-bare-window');

// Counts the page's animation frames until a state: `frames` ends at the
// eleventh frame, `ticks` when the countdown's clock has changed twice, a
// whole second of it counted. Either gives up after five seconds, with what
// it counted.
const framesUntil = `
  const [until] = arguments;
  const clock = () => document.querySelector('.timer-display').textContent;
  let last = clock();
  let ticks = 0;
  return new Promise((resolve) => {
    let frames = 0;
    let over = false;
    const done = () => {
      over = true;
      resolve({ frames, ticks, visibility: document.visibilityState });
    };
    const count = () => {
      if (over) return;
      frames++;
      if (until === 'frames' && frames > 10) done(); else requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
    if (until === 'ticks') {
      const watch = setInterval(() => {
        if (clock() === last) return;
        last = clock();
        if (++ticks === 2) { clearInterval(watch); done(); }
      }, 20);
    }
    setTimeout(done, 5000);
  });`;

describe('a covered window', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();

  test('stops drawing while hidden behind another window and draws again when shown', async () => {
    const env = h.appEnv(fx.display, fx.home());
    const xdotool = async (...args) => (await h.run('xdotool', args, env)).stdout.trim();
    const driver = await h.Driver.start(env);
    let cover;
    try {
      const session = await driver.newSession(h.automationBinary);
      await session.waitForUi();
      await session.script("document.querySelector('.controls .btn').click();");
      const shown = await session.script(framesUntil, ['frames']);
      assert.equal(shown.visibility, 'visible');
      assert.ok(shown.frames > 10, `${shown.frames} frames while shown`);

      cover = spawn(viewer, ['--software'], { env, stdio: 'ignore' });
      const coverWindow = await h.windowNamed(env, 'Bare', { pid: cover.pid });
      await xdotool('windowsize', coverWindow, '100%', '100%');
      await xdotool('windowmove', coverWindow, 0, 0);
      await xdotool('windowactivate', '--sync', coverWindow);
      await h.waitFor('the page to be hidden', async () => (await session.script('return document.visibilityState;')) === 'hidden');
      // A second of the countdown goes by without a frame drawn.
      const hidden = await session.script(framesUntil, ['ticks']);
      assert.equal(hidden.ticks, 2, 'the clock goes on while hidden');
      assert.equal(hidden.frames, 0);

      // A strip of the window showing is enough.
      const geometry = await xdotool('getwindowgeometry', '--shell', await h.windowNamed(env, 'Quillby', { pid: driver.browserPids()[0] }));
      const [x, width] = ['X', 'WIDTH'].map((key) => Number(new RegExp(`^${key}=(\\d+)`, 'm').exec(geometry)[1]));
      await xdotool('windowmove', coverWindow, x + width - 40, 0);
      await h.waitFor('the page to be shown', async () => (await session.script('return document.visibilityState;')) === 'visible');
      const again = await session.script(framesUntil, ['frames']);
      assert.ok(again.frames > 10, `${again.frames} frames once shown again`);
      await session.delete();
    } finally {
      if (cover) await h.stopProcess(cover);
      await driver.stop();
    }
  });
});
