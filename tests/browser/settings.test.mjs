// The SETTINGS dialog driven by the keyboard alone: every control reached
// with Tab, changed with the keys, its value said through its role, the
// choice stored and used by the next phase; and axe-core finds nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeViolations, screen, minutes, servedApp } from './harness.mjs';

const withApp = servedApp();
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.id || e.getAttribute('aria-label') || e.className;
});
const spin = (page, id) => page.locator(`#${id}`).evaluate((e) => [
  e.getAttribute('role'), e.getAttribute('aria-valuenow'), e.getAttribute('aria-valuetext'),
  e.getAttribute('aria-valuemin'), e.getAttribute('aria-valuemax'),
]);
const settings = async (page) => JSON.parse(await screen.stored(page, 'quillby-settings'));

test('the dialog with the keyboard alone: open, step, toggle, reset, close', async () => {
  await withApp({}, async (page) => {
    // Nothing is stored until the user changes something.
    assert.equal(await screen.stored(page, 'quillby-settings'), null);
    // The gear sits in the header beside the sound toggle.
    assert.deepEqual(await page.locator('.header-row > *').evaluateAll((els) => els.map((e) => e.className)),
      ['title', 'settings-btn', 'mute-btn']);
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings');
    await page.keyboard.press('Enter');
    await page.locator('.settings-panel').waitFor();
    assert.equal(await page.locator('.settings-panel').getAttribute('role'), 'dialog');
    // The keyboard lands on the first setting.
    assert.equal(await focused(page), 'settings-focus');
    assert.deepEqual(await spin(page, 'settings-focus'), ['spinbutton', '25', '25 minutes', '5', '120']);
    for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowUp');
    await page.keyboard.press('PageUp');
    assert.deepEqual(await spin(page, 'settings-focus'), ['spinbutton', '35', '35 minutes', '5', '120']);
    // The ready screen shows the new length at once, behind the dialog.
    assert.equal(await screen.clock(page), '35:00');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings-short-break');
    await page.keyboard.press('Home');
    assert.deepEqual(await spin(page, 'settings-short-break'), ['spinbutton', '1', '1 minute', '1', '30']);
    await page.keyboard.press('Tab');
    await page.keyboard.press('End');
    assert.deepEqual(await spin(page, 'settings-long-break'), ['spinbutton', '60', '60 minutes', '5', '60']);
    await page.keyboard.press('ArrowUp');
    assert.equal((await spin(page, 'settings-long-break'))[1], '60');
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.deepEqual(await spin(page, 'settings-long-break-every'), ['spinbutton', '2', '2 focuses', '2', '8']);
    await page.keyboard.press('Tab');
    await page.keyboard.press('End');
    assert.deepEqual(await spin(page, 'settings-away-minutes'), ['spinbutton', '30', '30 minutes', '2', '30']);
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings-auto-start');
    assert.equal(await page.locator('#settings-auto-start').getAttribute('aria-checked'), 'false');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#settings-auto-start').getAttribute('aria-checked'), 'true');
    assert.equal(await page.locator('#settings-auto-start').textContent(), 'ON');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings-pause-locked');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings-pause-away');
    await page.keyboard.press('Enter');
    assert.deepEqual(await settings(page), {
      focusMinutes: 35, shortBreakMinutes: 1, longBreakMinutes: 60, longBreakEvery: 2, awayMinutes: 30,
      autoStartFocus: true, pauseWhenLocked: true, pauseWhenAway: true, quietDuringFocus: false,
    });
    // SPACE still drives the timer while the dialog is open.
    await page.keyboard.press(' ');
    assert.deepEqual(await screen.buttons(page), ['PAUSE', 'RESET', '+1']);
    assert.equal(await page.locator('#settings-pause-locked').getAttribute('aria-checked'), 'true');
    await page.keyboard.press(' ');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings-quiet');
    // Past the rest days and the away date.
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'Monday');
    for (let i = 0; i < 12 && (await focused(page)) !== 'btn btn-ghost settings-reset'; i++) {
      await page.keyboard.press('Tab');
    }
    assert.equal(await focused(page), 'btn btn-ghost settings-reset');
    await page.keyboard.press('Enter');
    assert.deepEqual(await settings(page), {
      focusMinutes: 25, shortBreakMinutes: 5, longBreakMinutes: 15, longBreakEvery: 4, awayMinutes: 5,
      autoStartFocus: false, pauseWhenLocked: false, pauseWhenAway: false, quietDuringFocus: false,
    });
    // The focus under way kept the length it started with.
    assert.equal(await screen.clock(page), '35:00');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.settings-panel').count(), 0);
    assert.equal(await focused(page), 'settings');
  });
});

test('the bar and the clock follow the lengths of the phase under way', async () => {
  const storage = {
    'quillby-settings': JSON.stringify({ focusMinutes: 10, shortBreakMinutes: 2, longBreakEvery: 2, autoStartFocus: true }),
  };
  // The cat plays no part here: reduced motion keeps the long phases cheap.
  await withApp({ storage, reducedMotion: true }, async (page) => {
    assert.equal(await screen.clock(page), '10:00');
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(5));
    assert.equal(await screen.clock(page), '05:00');
    assert.equal(await screen.fillWidth(page), '50%');
    await page.clock.runFor(minutes(5));
    assert.equal(await screen.label(page), 'BREAK');
    assert.equal(await screen.clock(page), '02:00');
    await page.clock.runFor(minutes(1));
    assert.equal(await screen.fillWidth(page), '50%');
    // The next focus starts by itself, and its completion earns the long break.
    await page.clock.runFor(minutes(1));
    assert.equal(await screen.label(page), 'FOCUS');
    assert.deepEqual(await screen.buttons(page), ['PAUSE', 'RESET', '+1']);
    await page.clock.runFor(minutes(10));
    assert.equal(await screen.label(page), 'LONG BREAK');
    assert.equal(await screen.clock(page), '15:00');
    assert.deepEqual(await screen.stats(page), ['2', '2', '2']);
  });
});

test('axe-core finds nothing with the dialog open, its steps at their limits, and its reset undoable', async () => {
  const storage = { 'quillby-settings': JSON.stringify({ focusMinutes: 120, shortBreakMinutes: 1, longBreakEvery: 8 }) };
  await withApp({ clock: false, storage }, async (page) => {
    await page.locator('.settings-btn').click();
    await page.locator('.settings-panel').waitFor();
    const check = async (state) => {
      assert.deepEqual(await axeViolations(page), [], state);
    };
    await check('steps at their limits');
    await page.locator('.settings-reset').click();
    assert.equal(await page.locator('.settings-reset').textContent(), 'UNDO RESET');
    await check('the reset undoable');
  });
});

test('the lengths show their units, a step at its limit is unavailable, a held step repeats, the wheel steps', async () => {
  await withApp({}, async (page) => {
    await page.locator('.settings-btn').click();
    await page.locator('.settings-panel').waitFor();
    assert.deepEqual(await page.locator('.settings-value').allTextContents(), ['25 MIN', '5 MIN', '15 MIN', 'EVERY 4', '5 MIN']);
    const step = (name) => page.locator(`.settings-step[aria-label="${name}"]`);
    const limited = (name) => step(name).evaluate((e) => [e.getAttribute('aria-disabled'), getComputedStyle(e).opacity]);
    assert.deepEqual(await limited('shorter short break'), [null, '1']);
    // Held down: one step at once, then one each 80 ms after the first
    // 400 ms; letting go adds no step of its own.
    const box = await step('longer focus').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    assert.equal(await page.locator('#settings-focus').textContent(), '26 MIN');
    await page.clock.runFor(770);
    await page.mouse.up();
    await page.clock.runFor(1000);
    assert.equal(await page.locator('#settings-focus').textContent(), '30 MIN');
    assert.equal(await screen.clock(page), '30:00');
    // Held to the end of its range, where it stops and shows that it can go
    // no further.
    const down = await step('shorter short break').boundingBox();
    await page.mouse.move(down.x + down.width / 2, down.y + down.height / 2);
    await page.mouse.down();
    await page.clock.runFor(2000);
    await page.mouse.up();
    assert.equal(await page.locator('#settings-short-break').textContent(), '1 MIN');
    assert.deepEqual(await limited('shorter short break'), ['true', '0.35']);
    assert.deepEqual(await limited('longer short break'), [null, '1']);
    // The wheel steps the focused length under the pointer: a notch a step,
    // a touchpad's small moves once they add up.
    const value = page.locator('#settings-long-break');
    const spot = await value.boundingBox();
    await page.mouse.move(spot.x + spot.width / 2, spot.y + spot.height / 2);
    await page.mouse.wheel(0, -100);
    assert.equal(await value.textContent(), '15 MIN');
    await value.focus();
    await page.mouse.wheel(0, -100);
    await page.mouse.wheel(0, -100);
    assert.equal(await value.textContent(), '17 MIN');
    await page.mouse.wheel(0, 100);
    assert.equal(await value.textContent(), '16 MIN');
    for (let i = 0; i < 2; i++) await page.mouse.wheel(0, 20);
    assert.equal(await value.textContent(), '16 MIN');
    await page.mouse.wheel(0, 20);
    assert.equal(await value.textContent(), '15 MIN');
    assert.deepEqual(await settings(page), {
      focusMinutes: 30, shortBreakMinutes: 1, longBreakMinutes: 15, longBreakEvery: 4, awayMinutes: 5,
      autoStartFocus: false, pauseWhenLocked: false, pauseWhenAway: false, quietDuringFocus: false,
    });
  });
});

test('RESET TO DEFAULTS can be undone until the dialog closes', async () => {
  const storage = { 'quillby-settings': JSON.stringify({ focusMinutes: 40, shortBreakMinutes: 7, autoStartFocus: true }) };
  await withApp({ storage }, async (page) => {
    const reset = page.locator('.settings-reset');
    await page.locator('.settings-btn').click();
    await reset.click();
    assert.equal(await reset.textContent(), 'UNDO RESET');
    assert.equal(await screen.clock(page), '25:00');
    await reset.click();
    assert.equal(await reset.textContent(), 'RESET TO DEFAULTS');
    assert.equal(await screen.clock(page), '40:00');
    assert.deepEqual(await settings(page), {
      focusMinutes: 40, shortBreakMinutes: 7, longBreakMinutes: 15, longBreakEvery: 4, awayMinutes: 5,
      autoStartFocus: true, pauseWhenLocked: false, pauseWhenAway: false, quietDuringFocus: false,
    });
    // A change after the reset keeps it.
    await reset.click();
    await page.locator('.settings-step[aria-label="longer focus"]').click();
    assert.equal(await reset.textContent(), 'RESET TO DEFAULTS');
    assert.equal(await screen.clock(page), '26:00');
    // Closing the dialog ends the chance to undo.
    await reset.click();
    await page.keyboard.press('Escape');
    await page.locator('.settings-btn').click();
    assert.equal(await reset.textContent(), 'RESET TO DEFAULTS');
    assert.equal(await screen.clock(page), '25:00');
  });
});
