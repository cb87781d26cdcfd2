import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, openApp, minutes } from './harness.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

const stored = (page) => page.evaluate(() => localStorage.getItem('quillby-care'));

test('missed days are judged at start and written back in JSON.stringify form', async () => {
  const record = {
    dailyGoal: 3, sessionLog: {}, treats: 0, happiness: 70, health: 80,
    lastEvaluatedDate: '2026-03-04', unlockedDecorations: [],
  };
  const app = await openApp({
    server,
    time: new Date('2026-03-07T09:00:00'),
    storage: { 'quillby-care': JSON.stringify(record) },
  });
  try {
    const { page } = app;
    await page.clock.runFor(100);
    assert.equal(
      await stored(page),
      '{"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":25.2,"health":66.93499999999999,' +
        '"lastEvaluatedDate":"2026-03-06","unlockedDecorations":[]}',
    );
    // The same values, as the page's own JSON would write them.
    const expected = await page.evaluate(() => {
      const r = { dailyGoal: 3, sessionLog: {}, treats: 0, happiness: 70, health: 80,
        lastEvaluatedDate: '2026-03-06', unlockedDecorations: [] };
      for (let i = 0; i < 2; i++) {
        r.happiness = Math.min(100, Math.max(0, r.happiness * 0.6 + 0 * 0.4));
        r.health = Math.min(100, Math.max(0, r.health * 0.85 + r.happiness * 0.15));
      }
      return JSON.stringify(r);
    });
    assert.equal(await stored(page), expected);

    // A completed focus is logged for today, with a treat and 3 happiness.
    await page.keyboard.press(' ');
    await page.clock.fastForward(minutes(25));
    const after = JSON.parse(await stored(page));
    assert.deepEqual(after.sessionLog, { '2026-03-07': 1 });
    assert.equal(after.treats, 1);
    assert.equal(after.happiness, 28.2);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a first start writes the default record with today as judged', async () => {
  const app = await openApp({ server, time: new Date('2026-12-31T23:59:00') });
  try {
    const { page } = app;
    assert.equal(
      await stored(page),
      '{"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":70,"health":80,' +
        '"lastEvaluatedDate":"2026-12-31","unlockedDecorations":[]}',
    );
    // A focus that ends after midnight counts for the new day.
    await page.keyboard.press(' ');
    await page.clock.fastForward(minutes(25));
    assert.deepEqual(JSON.parse(await stored(page)).sessionLog, { '2027-01-01': 1 });
  } finally {
    await app.close();
  }
});
