// An intent typed into the real window goes with a focus that completes,
// into the log on disk, and shows in HISTORY after the program has ended and
// started again. The focus is the shortest SETTINGS allows; the page's
// countdown timer is made to call back every few milliseconds, each callback
// taking its second off, so that the five minutes pass in a moment.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';
import { endSession } from './store_runs.mjs';

const skip = h.skipReason();

describe('the log of focuses', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let driver;

  before(async () => {
    home = fx.home();
    driver = await fx.driver(h.appEnv(fx.display, home));
  });

  const logOnDisk = async () => {
    const text = await h.storedEntry(h.storePath(home), 'quillby-sessions');
    return text ? JSON.parse(text).focuses : [];
  };

  test('an intent typed, a focus completed, the program started again', async () => {
    const first = await driver.newSession(h.automationBinary);
    await first.waitForUi();
    await h.storeEntries(first, home, { 'quillby-settings': JSON.stringify({ focusMinutes: 5 }) });
    await first.script('window.__leaving = true; location.reload();');
    await h.waitFor('the page to start again', () =>
      first.script("return !window.__leaving && document.querySelectorAll('#root .crt-screen').length === 1;"));
    assert.equal(await first.script("return document.querySelector('.timer-display').textContent;"), '05:00');

    const field = await first.find('.intent-input');
    await first.click(field);
    await first.command('POST', `/element/${field}/value`, { text: 'thesis r 1' });
    assert.equal(await first.script("return document.querySelector('.intent-input').value;"), 'thesis r 1');
    assert.equal(await first.script("return document.querySelector('.phase-label').textContent;"), 'READY?');
    await first.script(`
      const every = window.setInterval;
      window.setInterval = (callback, ms) => every(callback, ms === 1000 ? 5 : ms);`);
    await first.pressKey('\uE007');  // Enter
    assert.equal(await first.script("return document.querySelector('.focus-intent').textContent;"), 'thesis r 1');
    await h.waitFor('the focus to complete', () =>
      first.script("return document.querySelector('.phase-label').textContent === 'BREAK';"), { timeoutMs: 60000 });
    await h.waitFor('the log on disk', async () => (await logOnDisk()).length === 1);
    const [focus] = await logOnDisk();
    assert.deepEqual(focus.slice(2), [5, 'thesis r 1']);
    assert.match(focus[0], /^\d{4}-\d\d-\d\d$/);
    assert.match(focus[1], /^\d\d:\d\d$/);
    await endSession(driver, first);

    const second = await driver.newSession(h.automationBinary);
    await second.waitForUi();
    assert.deepEqual(await second.script(
      "return [...document.querySelectorAll('.intent-pick')].map((e) => e.textContent);"), ['thesis r 1']);
    await second.pressKey('3');
    await h.waitFor('the HISTORY tab', () => second.script("return document.querySelector('.intent-times') !== null;"));
    const rows = await second.script(
      "return [...document.querySelectorAll('.intent-time')].map((e) => [...e.children].map((c) => c.textContent).join(' '));");
    assert.deepEqual(rows, ['thesis r 1 5 min']);
    assert.equal(await second.script("return document.querySelector('.focus-time-value').textContent;"), '5 min');
    await endSession(driver, second);
    assert.equal((await logOnDisk()).length, 1);
  });
});
