// The keyboard around the dialogs: the quit question holds the shortcut
// keys, every dialog keeps Tab and Shift+Tab inside and hands the keyboard
// back to the control that opened it, the screen behind a dialog takes no
// focus; the digit row by its physical keys and M for the sound; and axe-core
// finds nothing with each dialog up.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeViolations, screen, servedApp } from './harness.mjs';

const withApp = servedApp();
// The focused element, named as a user would find it.
const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  if (!e || e === document.body) return 'body';
  return e.id || e.getAttribute('aria-label') || e.textContent.trim();
});
const askToQuit = (page) => page.evaluate(() => window.quillbyShell('confirm-quit', '{}'));
const quitShown = (page) => page.locator('.quit-panel').count().then((n) => n === 1);
const withTreats = {
  'quillby-care': '{"dailyGoal":3,"sessionLog":{},"treats":4,"happiness":50,"health":60,"lastEvaluatedDate":"2026-03-06"}',
  'quillby-stats': '{"streak":3,"best":3,"totalSessions":3}',
};

// Tab, or Shift+Tab, `count` times; the names of the controls it landed on.
async function tabs(page, count, key = 'Tab') {
  const seen = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

test('the quit question holds the shortcut keys; Escape keeps the focus', async () => {
  await withApp({ storage: withTreats }, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(5000);
    await askToQuit(page);
    assert.ok(await quitShown(page));
    assert.equal(await focused(page), 'KEEP FOCUSING');
    const clock = await screen.clock(page);
    for (const key of [' ', 'r', 'R', '1', '2', '3', 'f', 'p', 'm', '&']) {
      await page.keyboard.press(key);
      assert.ok(await quitShown(page), key);
    }
    // Nothing moved behind the question: no reset, no pause, no tab, no
    // treat spent, the sound as it was.
    assert.equal(await screen.activeTab(page), 'TIMER');
    assert.deepEqual(await screen.buttons(page), ['PAUSE', 'RESET', '+1']);
    assert.equal(await screen.clock(page), clock);
    assert.deepEqual(await screen.stats(page), ['3', '3', '3']);
    assert.equal(await screen.text(page, '.mute-btn'), '\u266a on');
    assert.match(await screen.stored(page, 'quillby-care'), /"treats":4/);
    // Tab goes round the question's two buttons.
    assert.deepEqual(await tabs(page, 3), ['QUIT', 'KEEP FOCUSING', 'QUIT']);
    assert.deepEqual(await tabs(page, 2, 'Shift+Tab'), ['KEEP FOCUSING', 'QUIT']);
    await page.keyboard.press('Escape');
    assert.equal(await quitShown(page), false);
    assert.deepEqual(await screen.buttons(page), ['PAUSE', 'RESET', '+1']);
    // The keys are the timer's again.
    await page.keyboard.press(' ');
    assert.deepEqual(await screen.buttons(page), ['RESUME', 'RESET', '+1']);
  });
});

test('SETTINGS keeps Tab inside, the screen behind takes no focus, and the gear gets the keyboard back', async () => {
  await withApp({}, async (page) => {
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'settings');
    await page.keyboard.press('Enter');
    await page.locator('.settings-panel').waitFor();
    // The screen behind the dialog is out of reach.
    assert.equal(await page.locator('.crt-screen').getAttribute('inert'), '');
    const round = await tabs(page, 30);
    assert.ok(round.every((name) => name !== 'settings' && name !== 'toggle sound' && name !== 'body'), round.join());
    // Round and round: the control after the last is the first again, and
    // Shift+Tab goes the same way back.
    const cycle = round.indexOf(round[0], 1);
    assert.ok(cycle > 4, round.join());
    round.forEach((name, i) => assert.equal(name, round[i % cycle], round.join()));
    const last = round.length - 1;
    assert.deepEqual(await tabs(page, cycle + 1, 'Shift+Tab'),
      Array.from({ length: cycle + 1 }, (_, k) => round[(((last - k - 1) % cycle) + cycle) % cycle]));
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.settings-panel').count(), 0);
    assert.equal(await page.locator('.crt-screen').getAttribute('inert'), null);
    assert.equal(await focused(page), 'settings');
  });
});

test('the picker holds the keyboard by key and by mouse, and hands it back to the change-cat button', async () => {
  await withApp({}, async (page) => {
    // Opened by mouse: the keyboard is in the picker, on the chosen cat, and
    // the first Tab stays there.
    await page.locator('.change-cat-btn').click();
    await page.locator('.picker-panel').waitFor();
    assert.equal(await page.locator('.picker-panel').getAttribute('role'), 'dialog');
    assert.equal(await page.locator('.picker-panel').getAttribute('aria-modal'), 'true');
    assert.equal(await focused(page), 'Snowy');
    assert.deepEqual(await tabs(page, 1), ['Shadow']);
    // Shift+Tab from the first control goes to the last.
    assert.deepEqual(await tabs(page, 3, 'Shift+Tab'), ['Snowy', 'close', 'Patches']);
    assert.deepEqual(await tabs(page, 1), ['close']);
    // The shortcut keys act as before.
    await page.keyboard.press('2');
    assert.equal(await screen.activeTab(page), 'ROOM');
    await page.keyboard.press('1');
    assert.deepEqual(await tabs(page, 1), ['Snowy']);
    // A choice with Enter hands the keyboard back to the button, which names
    // the new cat.
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'Shadow');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.picker-panel').count(), 0);
    assert.equal(await focused(page), 'change-cat');
    assert.equal(await screen.text(page, '.change-cat-btn'), 'Shadow \u2014 change cat');
    // Opened with Enter and closed with Escape: the same.
    await page.keyboard.press('Enter');
    await page.locator('.picker-panel').waitFor();
    assert.equal(await focused(page), 'Shadow');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'change-cat');
  });
});

test('the quit question over SETTINGS: the dialog under it waits, and gets the keyboard back', async () => {
  await withApp({}, async (page) => {
    await page.keyboard.press(' ');
    await page.locator('.settings-btn').focus();
    await page.keyboard.press('Enter');
    await page.locator('.settings-panel').waitFor();
    assert.equal(await focused(page), 'settings-focus');
    await askToQuit(page);
    assert.equal(await page.locator('.settings-backdrop').getAttribute('inert'), '');
    // The arrows step no setting under the question.
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('#settings-focus').getAttribute('aria-valuenow'), '25');
    assert.deepEqual(await tabs(page, 2), ['QUIT', 'KEEP FOCUSING']);
    await page.keyboard.press('Enter');
    assert.equal(await quitShown(page), false);
    assert.equal(await page.locator('.settings-backdrop').getAttribute('inert'), null);
    assert.equal(await focused(page), 'settings-focus');
  });
});

test('the digit row switches tabs by its physical keys, whatever characters the layout puts there', async () => {
  await withApp({}, async (page) => {
    // What an AZERTY layout sends for its unshifted digit keys.
    const press = (key, code) => page.evaluate(([k, c]) => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key: k, code: c }));
    }, [key, code]);
    await press('\u00e9', 'Digit2');
    assert.equal(await screen.activeTab(page), 'ROOM');
    await press('"', 'Digit3');
    assert.equal(await screen.activeTab(page), 'HISTORY');
    await press('&', 'Digit1');
    assert.equal(await screen.activeTab(page), 'TIMER');
    // The characters still count where the keys are elsewhere.
    await press('3', 'Numpad3');
    assert.equal(await screen.activeTab(page), 'HISTORY');
    // Another key that happens to give a digit's neighbour does nothing.
    await press('(', 'Digit5');
    assert.equal(await screen.activeTab(page), 'HISTORY');
  });
});

test('M switches the sound like its button, on every tab, and the hint names it', async () => {
  await withApp({}, async (page) => {
    assert.match(await screen.text(page, '.shortcut-hint'), /M sound$/);
    await page.keyboard.press('m');
    assert.equal(await screen.text(page, '.mute-btn'), '\u266a off');
    await page.keyboard.press('3');
    await page.keyboard.press('M');
    assert.equal(await screen.text(page, '.mute-btn'), '\u266a on');
    await page.keyboard.press('m');
    // The flag is not stored: every start has the sound on.
    await page.reload();
    await page.locator('.mute-btn').waitFor();
    assert.equal(await screen.text(page, '.mute-btn'), '\u266a on');
  });
});

test('axe-core finds nothing with the picker or the quit question up', async () => {
  const check = async (page, state) => {
    assert.deepEqual(await axeViolations(page), [], state);
  };
  // The real clock, since axe-core waits on timers of its own.
  await withApp({ clock: false }, async (page) => {
    await page.locator('.change-cat-btn').click();
    await page.locator('.picker-panel').waitFor();
    await check(page, 'the picker');
    await page.keyboard.press('Escape');
    await page.keyboard.press(' ');
    await askToQuit(page);
    await page.locator('.quit-panel').waitFor();
    await check(page, 'the quit question');
  });
});
