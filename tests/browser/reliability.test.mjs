import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, openApp, screen, minutes } from './harness.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

// Stores the entries, and a copy of each under "seed:" + key that the app
// never touches, then reloads so that the app starts on them. The texts
// travel as JSON string literals so that lone surrogates arrive intact.
async function restartWith(page, entries) {
  await page.evaluate((list) => {
    for (const [k, literal] of list) {
      localStorage.setItem(k, JSON.parse(literal));
      localStorage.setItem('seed:' + k, JSON.parse(literal));
    }
  }, Object.entries(entries).map(([k, v]) => [k, JSON.stringify(v)]));
  await page.reload();
  await page.locator('.crt-screen').waitFor();
}

const kDefaultCare = `{"dailyGoal":3,"sessionLog":{},"treats":0,"happiness":70,"health":80,
  "lastEvaluatedDate":"2026-03-07","unlockedDecorations":[]}`;

// What the page's own JSON would write for the stored records as the app
// reads them: the defaults overlaid by the stored object.
const compareWithJsonStringify = (page) =>
  page.evaluate((defaults) => {
    const ascii = (s) => JSON.stringify(s).replace(/[\u0080-\uffff]/g, (c) => '\\u' + c.charCodeAt(0).toString(16));
    const seed = (k) => JSON.parse(localStorage.getItem('seed:' + k));
    const stats = seed('quillby-stats');
    const expected = {
      'quillby-care': JSON.stringify(Object.assign(JSON.parse(defaults), seed('quillby-care'))),
      'quillby-stats': JSON.stringify(Object.assign({ streak: 0, best: 0, totalSessions: 0 }, stats,
        { streak: stats.streak, best: stats.best, totalSessions: stats.totalSessions })),
    };
    return Object.entries(expected).map(([k, e]) => {
      const stored = localStorage.getItem(k);
      return { key: k, same: stored === e, stored: ascii(stored), expected: ascii(e) };
    });
  }, kDefaultCare);

test('text with lone surrogates anywhere is kept and written back as the page JSON.stringify writes it', async () => {
  const texts = [
    '{"treats":2,"lastEvaluatedDate":"2026-03-07","s":"\ud800"}',
    '{"treats":2,"lastEvaluatedDate":"2026-03-07","s":"a\udc00b","t":"\ud83d\ude00","\ud800k":["\udbff","x\ud800"]}',
    '{"happiness":50,"lastEvaluatedDate":"2026-03-07","e":"\\ud800 and raw \ud800\\udc00","n":{"2":1,"1":"\udfff"}}',
    '{"lastEvaluatedDate":"2026-03-07","s":"\ud800\ud800\udc00\udc00 \u00e9\u20ac\ud7ff\ue000\uffff"}',
  ];
  const app = await openApp({ server });
  try {
    for (const text of texts) {
      await restartWith(app.page, {
        'quillby-care': text,
        'quillby-stats': `{"streak":1,"x":${text},"best":2,"totalSessions":3,"0":"\udc00"}`,
      });
      for (const r of await compareWithJsonStringify(app.page)) {
        assert.ok(r.same, `${r.key}\n stored   ${r.stored}\n expected ${r.expected}`);
      }
    }
    const care = JSON.parse(await screen.stored(app.page, 'quillby-care'));
    assert.equal(care.lastEvaluatedDate, '2026-03-07');
    assert.deepEqual(await screen.stats(app.page), ['1', '2', '3']);
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a record with a member nested far deeper than the call stack could follow reads and writes back unchanged', async () => {
  const app = await openApp({ server });
  try {
    for (const depth of [300, 100000]) {
      const deep = '['.repeat(depth) + ']'.repeat(depth);
      await restartWith(app.page, {
        'quillby-stats': `{"streak":3,"best":5,"totalSessions":12,"x":${deep}}`,
        'quillby-care': `{"treats":2,"lastEvaluatedDate":"2026-03-07","x":${deep}}`,
      });
      assert.deepEqual(await screen.stats(app.page), ['3', '5', '12']);
      for (const r of await compareWithJsonStringify(app.page)) assert.ok(r.same, `${r.key} at depth ${depth}`);
    }
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('a store that throws on reading never has its records replaced', async () => {
  const app = await openApp({ server });
  try {
    const stats = '{"streak":3,"best":5,"totalSessions":12}';
    const care = '{"treats":2,"lastEvaluatedDate":"2026-03-01"}';
    await app.page.evaluate(([s, c]) => {
      localStorage.setItem('quillby-stats', s);
      localStorage.setItem('quillby-care', c);
    }, [stats, care]);
    await app.context.addInitScript(() => {
      const getItem = Storage.prototype.getItem;
      Storage.prototype.getItem = function (key) {
        if (String(key).startsWith('quillby-')) throw new DOMException('refused', 'SecurityError');
        return getItem.call(this, key);
      };
    });
    await app.page.reload();
    await app.page.locator('.crt-screen').waitFor();
    // The app runs on its defaults, and a whole focus changes only memory.
    assert.deepEqual(await screen.stats(app.page), ['0', '0', '0']);
    await app.page.keyboard.press(' ');
    await app.page.clock.fastForward(minutes(25));
    assert.deepEqual(await screen.stats(app.page), ['1', '1', '1']);
    // Read back around the refusing getItem.
    const entries = await app.page.evaluate(() => ({ s: localStorage['quillby-stats'], c: localStorage['quillby-care'] }));
    assert.deepEqual(entries, { s: stats, c: care });
  } finally {
    await app.close();
  }
});

test('a focus noticed only after midnight is logged for the day its last second ran out', async () => {
  const app = await openApp({ server, time: new Date('2026-03-07T23:30:00') });
  try {
    await app.page.keyboard.press(' ');
    // A throttled page: the next callback comes 29 minutes later, at 00:00
    // past midnight; the focus ran out at 23:55.
    await app.page.clock.fastForward(minutes(29));
    assert.equal(await screen.label(app.page), 'BREAK');
    const care = JSON.parse(await screen.stored(app.page, 'quillby-care'));
    assert.deepEqual(care.sessionLog, { '2026-03-07': 1 });
    assert.deepEqual(app.errors, []);
  } finally {
    await app.close();
  }
});

test('timer handles beyond 32 bits are cleared, so no interval outlives its countdown', async () => {
  const app = await openApp({ server });
  try {
    await app.context.addInitScript(() => {
      const live = new Set();
      let largest = 0;
      const setI = window.setInterval;
      const clearI = window.clearInterval;
      window.setInterval = function (...args) {
        const id = setI.apply(this, args);
        live.add(id);
        largest = Math.max(largest, Number(id));
        return id;
      };
      window.clearInterval = function (id) {
        live.delete(id);
        return clearI.call(this, id);
      };
      window.quillbyIntervals = () => ({ live: live.size, largest });
    });
    await app.page.reload();
    await app.page.locator('.crt-screen').waitFor();
    const before = await app.page.evaluate(() => window.quillbyIntervals());
    for (let i = 0; i < 20; i++) {
      await app.page.keyboard.press(' ');
      await app.page.clock.runFor(1500);
      await app.page.keyboard.press(' ');
    }
    await app.page.keyboard.press('r');
    const afterCycles = await app.page.evaluate(() => window.quillbyIntervals());
    assert.ok(afterCycles.largest > 2 ** 32, `handles reached ${afterCycles.largest}`);
    assert.equal(afterCycles.live, before.live);
  } finally {
    await app.close();
  }
});
