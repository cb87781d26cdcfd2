import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screen, minutes, servedApp } from './harness.mjs';

const withApp = servedApp();
const { clock, label, fillWidth, stats } = screen;

test('a focus runs down to its break and the counters are kept across a reload', async () => {
  // The cat plays no part here: reduced motion keeps the long phase cheap.
  await withApp({ reducedMotion: true }, async (page) => {
    assert.equal(await clock(page), '25:00');
    await page.getByRole('button', { name: 'START' }).click();
    await page.clock.runFor(1000);
    assert.equal(await clock(page), '24:59');
    await page.clock.runFor(minutes(25) - 1000);
    assert.equal(await label(page), 'BREAK');
    assert.equal(await clock(page), '05:00');
    assert.deepEqual(await stats(page), ['1', '1', '1']);
    assert.equal(
      await page.evaluate(() => localStorage.getItem('quillby-stats')),
      '{"streak":1,"best":1,"totalSessions":1}',
    );
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    assert.equal(await label(page), 'READY?');
    assert.deepEqual(await stats(page), ['1', '1', '1']);
  });
});

test('one late callback takes off all the minutes that passed', async () => {
  await withApp({}, async (page) => {
    await page.getByRole('button', { name: 'START' }).click();
    await page.clock.fastForward(minutes(10));
    assert.equal(await clock(page), '15:00');
    assert.equal(await fillWidth(page), '40%');
  });
});
