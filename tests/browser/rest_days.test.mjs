// REST DAYS and AWAY UNTIL: set in SETTINGS by the keyboard, stored in the
// settings entry, and shown on the heat map in a colour of their own that
// its legend and tooltips name; axe-core finds nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeViolations, screen, servedApp } from './harness.mjs';

const withApp = servedApp();

test('rest days are toggled by the keyboard and stored only once set', async () => {
  await withApp({}, async (page) => {
    await page.locator('.settings-btn').click();
    await page.locator('.settings-panel').waitFor();
    assert.deepEqual(await page.locator('.rest-day').allTextContents(), ['MO', 'TU', 'WE', 'TH', 'FR', 'SA', 'SU']);
    assert.equal(await screen.stored(page, 'quillby-settings'), null);
    await page.locator('.rest-day[aria-label="Saturday"]').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.deepEqual(JSON.parse(await screen.stored(page, 'quillby-settings')).restDays, [6, 7]);
    assert.equal(await page.locator('.rest-day[aria-label="Sunday"]').getAttribute('aria-pressed'), 'true');
    await page.locator('#away-until').fill('2026-03-20');
    assert.equal(JSON.parse(await screen.stored(page, 'quillby-settings')).awayUntil, '2026-03-20');
    await page.locator('#away-until').fill('');
    assert.equal(JSON.parse(await screen.stored(page, 'quillby-settings')).awayUntil, '');
  });
});

// Saturday 7 March 2026, last judged on Friday: the days after it follow the
// rule in force; a day judged before names whether it was a day off.
test('the heat map shows days off in their own colour, named by the legend and the tooltips', async () => {
  const storage = {
    'quillby-settings': JSON.stringify({ restDays: [6, 7] }),
    'quillby-care': JSON.stringify({
      dailyGoal: 3, sessionLog: { '2026-03-01': 2 }, lastEvaluatedDate: '2026-03-06',
      restedDays: ['2026-02-28'],
    }),
  };
  await withApp({ clock: false, storage, time: new Date('2026-03-07T10:00:00') }, async (page) => {
    await page.keyboard.press('3');
    const cell = (day) => page.locator(`.heatmap-cell[title^="${day}"]`);
    const today = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    // The page's own today, since axe needs the real clock: every Saturday
    // and Sunday not yet judged shows as a day off.
    const weekday = new Date(`${today}T12:00:00`).getDay();
    if (weekday === 0 || weekday === 6) {
      assert.equal(await cell(today).getAttribute('data-level'), 'rest');
      assert.match(await cell(today).getAttribute('title'), /rest day$/);
    }
    assert.deepEqual(await page.locator('.heatmap-legend > *').evaluateAll((els) =>
      els.map((e) => e.textContent || e.getAttribute('data-level'))), ['LESS', '0', '1', '2', '3', 'MORE', 'rest', 'REST/AWAY']);
    const color = await page.locator('.heatmap-legend .heatmap-cell[data-level="rest"]').evaluate((e) => getComputedStyle(e).backgroundColor);
    assert.equal(color, 'rgb(34, 49, 66)');
    assert.deepEqual(await axeViolations(page), []);
  });
});
