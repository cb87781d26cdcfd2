// Closing the window during a focus asks first, in the page's own look, with
// KEEP FOCUSING as the default; a ready timer closes at once. The close
// button is played by the window manager's Alt+F4, which sends the same
// request.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('the question before a focus is closed away', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  async function open() {
    const home = fx.home();
    const env = h.appEnv(fx.display, home);
    const driver = await h.Driver.start(env);
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const pids = driver.browserPids();
    const window = await h.windowNamed(env, 'Quillby', { pid: pids[0] });
    const xdotool = async (...args) => (await h.run('xdotool', args, env)).stdout.trim();
    await xdotool('windowactivate', '--sync', window);
    return {
      driver,
      session,
      pids,
      keys: (...keys) => xdotool('key', '--window', '0', '--clearmodifiers', ...keys),
      closeButton: async () => {
        await xdotool('windowactivate', '--sync', window);
        await xdotool('key', 'alt+F4');
      },
      question: () => session.script(
        "const p = document.querySelector('.quit-panel'); return p && [p.innerText, document.activeElement.textContent];"),
      button: () => session.script("return document.querySelector('.controls button').textContent;"),
      gone: () => h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid))),
    };
  }

  test('a ready timer closes at once', async () => {
    const app = await open();
    try {
      await app.closeButton();
      await app.gone();
    } finally {
      await app.driver.stop();
    }
  });

  test('during a focus the close button and Ctrl+Q ask; KEEP FOCUSING keeps it, QUIT quits', async () => {
    const app = await open();
    try {
      await app.keys('space');
      await h.waitFor('the focus to run', async () => (await app.button()) === 'PAUSE');

      await app.closeButton();
      const [text, focused] = await h.waitFor('the question', app.question);
      assert.match(text, /QUIT QUILLBY\?/);
      assert.match(text, /focus is under way/);
      assert.equal(focused, 'KEEP FOCUSING', 'the default has the keyboard');
      // The timer's keys do nothing under the question, and Tab goes round
      // its two buttons only, the screen behind being inert. The keys
      // arrive in order, so once Tab has landed the others have been seen.
      await app.keys('r', 'space', '2', 'm', 'Tab');
      await h.waitFor('Tab to reach QUIT', async () => (await app.question())?.[1] === 'QUIT');
      await app.keys('Tab');
      await h.waitFor('Tab to come round', async () => (await app.question())?.[1] === 'KEEP FOCUSING');
      assert.deepEqual(await app.session.script(
        "return [document.querySelector('.crt-screen').inert, document.querySelector('.tab-btn-active').textContent, " +
        "document.querySelector('.mute-btn').textContent];"), [true, 'TIMER', '\u266a on']);
      assert.equal(await app.button(), 'PAUSE', 'R and SPACE left the focus alone');
      // Enter takes the default.
      await app.keys('Return');
      await h.waitFor('the question to go', async () => (await app.question()) === null);
      assert.equal(await app.button(), 'PAUSE', 'the focus goes on');
      assert.ok(app.pids.every((pid) => h.isRunning(pid)));

      // Paused is under way too; Ctrl+Q asks as the close button does.
      await app.keys('space');
      await h.waitFor('the pause', async () => (await app.button()) === 'RESUME');
      await app.keys('ctrl+q');
      await h.waitFor('the question', app.question);
      await app.session.script("setTimeout(() => document.querySelector('.quit-quit').click(), 300);");
      await app.gone();
    } finally {
      await app.driver.stop();
    }
  });
});
