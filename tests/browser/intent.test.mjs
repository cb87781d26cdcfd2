// The intent of the next focus by the keyboard alone: inside the field every
// key types, outside it the keys drive the timer as before; the last intents
// are picked again by pointer and by the arrows; everything fits the window
// at its smallest, and axe-core finds nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeViolations, screen, minutes, servedApp } from './harness.mjs';

const withApp = servedApp();
const fieldFocused = (page) => page.evaluate(() => document.activeElement?.classList.contains('intent-input'));
const fieldValue = (page) => page.locator('.intent-input').inputValue();
const logged = async (page) => JSON.parse(await screen.stored(page, 'quillby-sessions')).focuses;

async function tabToField(page) {
  for (let i = 0; i < 20 && !(await fieldFocused(page)); i++) await page.keyboard.press('Tab');
  assert.ok(await fieldFocused(page), 'Tab reaches the field');
}

const sessions = JSON.stringify({
  focuses: [
    ['2026-03-06', '09:00', 25, 'thesis'],
    ['2026-03-06', '10:00', 25, 'mail'],
    ['2026-03-06', '11:00', 25, 'read papers'],
  ],
});

test('inside the field every key types; Enter starts, outside SPACE does', async () => {
  await withApp({}, async (page) => {
    await tabToField(page);
    await page.keyboard.type('space r f p m 1 2 3');
    assert.equal(await fieldValue(page), 'space r f p m 1 2 3');
    assert.equal(await screen.label(page), 'READY?');
    assert.equal(await screen.activeTab(page), 'TIMER');
    // Forty characters at most.
    await page.keyboard.press('Control+A');
    await page.keyboard.type('x'.repeat(45));
    assert.equal(await fieldValue(page), 'x'.repeat(40));
    await page.keyboard.press('Control+A');
    await page.keyboard.type('thesis');
    await page.keyboard.press('Enter');
    assert.equal(await screen.label(page), 'FOCUS');
    assert.equal(await screen.text(page, '.focus-intent'), 'thesis');
    assert.equal(await page.locator('.intent-input').count(), 0);
    // The field is gone, so SPACE is the timer's again.
    await page.keyboard.press(' ');
    assert.deepEqual(await screen.buttons(page), ['RESUME', 'RESET', '+1']);
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25));
    assert.equal(await screen.label(page), 'BREAK');
    const focuses = await logged(page);
    assert.equal(focuses.length, 1);
    assert.deepEqual(focuses[0].slice(2), [25, 'thesis']);
  });
});

test('Escape and Tab leave the field, and the keys work as before', async () => {
  await withApp({}, async (page) => {
    await tabToField(page);
    await page.keyboard.type('mail');
    await page.keyboard.press('Escape');
    assert.equal(await fieldFocused(page), false);
    await page.keyboard.press('3');
    assert.equal(await screen.activeTab(page), 'HISTORY');
    await page.keyboard.press('1');
    await page.keyboard.press(' ');
    assert.equal(await screen.label(page), 'FOCUS');
    assert.equal(await screen.text(page, '.focus-intent'), 'mail');
    // A reset logs nothing and gives the field back as it was.
    await page.keyboard.press('r');
    assert.equal(await screen.stored(page, 'quillby-sessions'), null);
    assert.equal(await fieldValue(page), 'mail');
    await tabToField(page);
    await page.keyboard.press('Tab');
    assert.equal(await fieldFocused(page), false);
    await page.keyboard.press('r');
    assert.equal(await screen.label(page), 'READY?');
  });
});

test('the last intents are picked again by pointer and by the arrows', async () => {
  await withApp({ storage: { 'quillby-sessions': sessions } }, async (page) => {
    assert.deepEqual(await page.locator('.intent-pick').allTextContents(), ['read papers', 'mail', 'thesis']);
    await page.locator('.intent-pick', { hasText: 'mail' }).click();
    assert.equal(await fieldValue(page), 'mail');
    assert.equal(await page.locator('.intent-pick', { hasText: 'mail' }).getAttribute('aria-pressed'), 'true');
    await tabToField(page);
    await page.keyboard.press('ArrowDown');
    assert.equal(await fieldValue(page), 'thesis');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await fieldValue(page), 'read papers');
    assert.ok(await fieldFocused(page));
    // A pick is a button: Tab reaches it and Enter takes it.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await fieldValue(page), 'mail');
  });
});

// Everything on the timer tab stays inside the screen at the window's
// smallest size, at READY with the picks and while a focus with an intent
// runs.
test('the field and the intent fit the smallest window, and axe-core finds nothing', async () => {
  // axe-core runs on the page's own timers, which a paused clock holds.
  await withApp({ clock: false, storage: { 'quillby-sessions': sessions } }, async (page) => {
    await page.setViewportSize({ width: 400, height: 680 });
    const outside = () => page.evaluate(() => {
      const screenBox = document.querySelector('.crt-screen').getBoundingClientRect();
      const out = [];
      for (const e of document.querySelectorAll('.crt-screen > *:not([aria-hidden]), .intent-pick')) {
        const r = e.getBoundingClientRect();
        if (r.bottom > screenBox.bottom || r.bottom > innerHeight || r.right > screenBox.right || r.left < screenBox.left) {
          out.push(e.className);
        }
      }
      return out;
    });
    const axe = () => axeViolations(page);
    await page.locator('.intent-pick', { hasText: 'read papers' }).click();
    assert.deepEqual(await outside(), []);
    assert.deepEqual(await axe(), []);
    await page.locator('.intent-input').fill('a long intent of forty characters, xxxx');
    await page.locator('.intent-input').press('Enter');
    assert.equal(await screen.label(page), 'FOCUS');
    assert.deepEqual(await outside(), []);
    assert.deepEqual(await axe(), []);
  });
});

// Two focuses for "thesis" show as "thesis 50 min" in this week's list; the
// switch shows the last four weeks; both fit the tab at the window's
// smallest, and axe-core finds nothing.
test('HISTORY shows the focus time by intent inside the smallest window', async () => {
  const month = JSON.stringify({
    focuses: [
      ['2026-02-16', '09:00', 50, 'a long intent of forty characters, xxxx'],
      ['2026-03-02', '09:00', 25, ''],
      ['2026-03-03', '09:00', 30, 'mail'],
      ['2026-03-03', '10:00', 20, 'read papers'],
      ['2026-03-03', '11:00', 10, 'plan'],
      ['2026-03-03', '12:00', 5, 'tidy'],
    ],
  });
  await withApp({ storage: { 'quillby-sessions': month } }, async (page) => {
    await page.setViewportSize({ width: 400, height: 680 });
    await page.locator('.intent-input').fill('thesis');
    for (let i = 0; i < 2; i++) {
      await page.keyboard.press('Escape');
      await page.keyboard.press(' ');
      await page.clock.runFor(minutes(30));
    }
    await page.keyboard.press('3');
    const rows = () => page.locator('.intent-time').evaluateAll((els) => els.map((e) =>
      [...e.children].map((c) => c.textContent).join(' ')));
    assert.equal(await screen.text(page, '.focus-time-value'), '3 h 10 min');
    assert.deepEqual(await rows(), ['thesis 50 min', 'mail 30 min', '(none) 25 min', 'read papers 20 min',
      '+2 more 15 min']);
    await page.locator('.span-btn', { hasText: '4 WEEKS' }).click();
    assert.deepEqual(await rows(), ['a long intent of forty characters, xxxx 50 min', 'thesis 50 min', 'mail 30 min',
      '(none) 25 min', '+3 more 35 min']);
    const outside = await page.evaluate(() => {
      const box = document.querySelector('.crt-screen').getBoundingClientRect();
      return [...document.querySelectorAll('.history-view *')].filter((e) => {
        const r = e.getBoundingClientRect();
        return r.bottom > box.bottom || r.bottom > innerHeight || r.right > box.right || r.left < box.left;
      }).map((e) => e.className);
    });
    assert.deepEqual(outside, []);
  });
});

test('axe-core finds nothing on HISTORY with the lists', async () => {
  await withApp({ clock: false, storage: { 'quillby-sessions': sessions } }, async (page) => {
    await page.setViewportSize({ width: 400, height: 680 });
    await page.keyboard.press('3');
    for (const span of ['THIS WEEK', '4 WEEKS']) {
      await page.locator('.span-btn', { hasText: span }).click();
      assert.deepEqual(await axeViolations(page), []);
    }
  });
});

// With a log on both sides and settings of their own, the preview shows
// every row it has, and still fits with its buttons.
test('the import preview with the log rows fits the smallest window', async () => {
  const incoming = JSON.stringify({
    format: 'quillby-records', version: 1, exportedAt: '',
    entries: {
      'quillby-stats': '{}', 'quillby-care': '{}', 'quillby-breed': 'tabby',
      'quillby-settings': '{"focusMinutes":30}', 'quillby-sessions': sessions,
    },
  });
  await withApp({ storage: { 'quillby-sessions': sessions, 'quillby-settings': '{"focusMinutes":45}' } }, async (page) => {
    await page.setViewportSize({ width: 400, height: 680 });
    await page.keyboard.press('3');
    const chooser = page.waitForEvent('filechooser');
    await page.click('button:has-text("IMPORT")');
    await (await chooser).setFiles({ name: 'records.json', mimeType: 'application/json', buffer: Buffer.from(incoming) });
    await page.locator('.records-preview').waitFor();
    const rows = await page.locator('.records-row th').allTextContents();
    assert.ok(rows.includes('FOCUS LOG'), rows.join());
    const fit = await page.evaluate(() => ({
      scrolls: document.documentElement.scrollHeight > innerHeight,
      buttons: [...document.querySelectorAll('.records-preview button')].map((b) => b.getBoundingClientRect().bottom <= innerHeight),
    }));
    assert.deepEqual(fit, { scrolls: false, buttons: [true, true] });
    assert.equal(await page.locator('.time-by-intent').isVisible(), false);
  });
});
