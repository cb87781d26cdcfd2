import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, withApp, minutes } from './harness.mjs';
import { installAudio, audioLog } from './audio.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

// A care record and a session total in the store, judged up to yesterday so
// that nothing drifts at start.
const seeded = ({ treats = 0, happiness = 50, health = 60, dailyGoal = 3, sessionLog = {}, total = 0 } = {}) => ({
  init: installAudio,
  initArg: 'record',
  storage: {
    'quillby-care': JSON.stringify({
      dailyGoal, sessionLog, treats, happiness, health, lastEvaluatedDate: '2026-03-06', unlockedDecorations: [],
    }),
    'quillby-stats': JSON.stringify({ streak: 0, best: 0, totalSessions: total }),
  },
});

const care = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('quillby-care')));
const widths = (page) =>
  page.locator('.care-fill').evaluateAll((fills) => fills.map((f) => f.style.width));
const disabled = (page) =>
  page.locator('.care-actions button').evaluateAll((bs) => bs.map((b) => b.disabled));
const clicks = async (page) => (await audioLog(page)).tones.map((t) => t.frequency[0][1]);
const hearts = (page) => page.locator('.room-scene .pulse-hearts').count();
// Records the care-bar transitions that start from now on, with the width
// each glides to. A transition
// that starts is reported even when it has ended by the time it is read.
const watchGlides = (page) =>
  page.evaluate(() => {
    window.__glides = [];
    document.addEventListener('transitionrun', (e) => {
      if (e.target.classList.contains('care-fill')) window.__glides.push(`${e.target.classList[1]} ${e.propertyName} to ${e.target.style.width}`);
    });
  });
// The glides recorded once `count` of them have been reported.
const glides = async (page, count) => {
  for (let i = 0; i < 100; i++) {
    const seen = await page.evaluate(() => window.__glides);
    if (seen.length >= count) return seen;
    await new Promise((r) => setTimeout(r, 50));
  }
  return page.evaluate(() => window.__glides);
};

test('the room at totals 0, 5 and 100: its pieces, their sizes and the next-unlock line', async () => {
  const cases = [
    { total: 0, items: [], line: 'Next unlock at 1 sessions: Food Bowl (0/1)' },
    {
      total: 5,
      items: [['Food Bowl', '40.8px', '30.6px'], ['Scratching Post', '36px', '57.6px']],
      line: 'Next unlock at 10 sessions: Cat Bed (5/10)',
    },
    {
      total: 100,
      items: [
        ['Food Bowl', '40.8px', '30.6px'], ['Scratching Post', '36px', '57.6px'], ['Cat Bed', '54.4px', '27.2px'],
        ['Window', '47.6px', '47.6px'], ['Potted Plant', '36px', '50.4px'], ['Toy Basket', '47.6px', '34px'],
        ['Bookshelf', '47.6px', '47.6px'], ['Cozy Rug', '68px', '20.4px'],
      ],
      line: null,
    },
  ];
  for (const c of cases) {
    await withApp(server, seeded({ total: c.total, happiness: 42.5 }), async (page) => {
      await page.keyboard.press('2');
      const items = await page.locator('.room-decorations .room-item').evaluateAll((els) =>
        els.map((e) => {
          const canvas = e.querySelector('canvas');
          return [e.title, canvas.style.width, canvas.style.height];
        }));
      // Shown sizes as the layout measures them, to a hundredth of a pixel.
      const round = (s) => `${Math.round(parseFloat(s) * 100) / 100}px`;
      assert.deepEqual(items.map(([t, w, h]) => [t, round(w), round(h)]), c.items, `total ${c.total}`);
      const line = page.locator('.next-unlock');
      if (c.line) assert.equal(await line.textContent(), c.line);
      else assert.equal(await line.count(), 0);
      // The room's own cat, idle, at 140 wide.
      assert.equal(await page.locator('.room-scene .cat-stage canvas').evaluate((e) => e.style.width), '140px');
      assert.deepEqual(await widths(page), ['42.5%', '60%']);
      assert.equal(await page.locator('.treat-count').textContent(), 'TREATS: 0');
      assert.deepEqual(await disabled(page), [true, true]);
      assert.deepEqual(await page.locator('.care-actions button').allTextContents(), ['FEED', 'PLAY']);
      assert.deepEqual(await page.locator('.goal-row > *').allTextContents(),
        ['DAILY GOAL', '-', '3', '+', 'sessions/day']);
    });
  }
});

test('FEED with one treat: +8 and +3, the click, hearts for 900 ms, then disabled buttons', async () => {
  await withApp(server, seeded({ treats: 1 }), async (page) => {
    await watchGlides(page);
    await page.keyboard.press('2');
    assert.deepEqual(await disabled(page), [false, false]);
    assert.equal(await hearts(page), 0);
    await page.locator('.care-actions button', { hasText: 'FEED' }).click();
    const record = await care(page);
    assert.deepEqual([record.treats, record.happiness, record.health], [0, 58, 63]);
    assert.deepEqual(await widths(page), ['58%', '63%']);
    // The change glides; the showing of the tab before it did not.
    // Both start in the same frame, so their order is not fixed.
    assert.deepEqual((await glides(page, 2)).sort(), ['care-fill-happy width to 58%', 'care-fill-health width to 63%']);
    assert.deepEqual(await page.locator('.care-fill').first().evaluate((f) => {
      const s = getComputedStyle(f);
      return [s.transitionProperty, s.transitionDuration, s.transitionTimingFunction];
    }), ['width', '0.6s', 'ease']);
    assert.deepEqual(await clicks(page), [880]);
    assert.equal(await page.locator('.treat-count').textContent(), 'TREATS: 0');
    assert.deepEqual(await disabled(page), [true, true]);
    assert.equal(await hearts(page), 1);
    await page.clock.runFor(899);
    assert.equal(await hearts(page), 1);
    await page.clock.runFor(1);
    assert.equal(await hearts(page), 0);
    // Back on the tab later, the new stage shows the pulse once, at once.
    await page.keyboard.press('1');
    await page.keyboard.press('2');
    assert.equal(await hearts(page), 1);
  });
});

test('PLAY raises happiness and leaves health alone', async () => {
  await withApp(server, seeded({ treats: 2, happiness: 95 }), async (page) => {
    await watchGlides(page);
    await page.keyboard.press('2');
    await page.locator('.care-actions button', { hasText: 'PLAY' }).click();
    const record = await care(page);
    assert.deepEqual([record.treats, record.happiness, record.health], [1, 100, 60]);
    assert.deepEqual(await widths(page), ['100%', '60%']);
    assert.deepEqual(await glides(page, 1), ['care-fill-happy width to 100%']);
    assert.deepEqual(await disabled(page), [false, false]);
  });
});

test('F and P act on the ROOM tab only, and not without treats', async () => {
  await withApp(server, seeded({ treats: 3 }), async (page) => {
    const before = await care(page);
    for (const tab of ['1', '3']) {
      await page.keyboard.press(tab);
      for (const key of ['f', 'F', 'p', 'P']) await page.keyboard.press(key);
    }
    assert.deepEqual(await care(page), before);
    assert.deepEqual(await clicks(page), []);
    await page.keyboard.press('2');
    await page.keyboard.press('F');
    await page.keyboard.press('p');
    await page.keyboard.press('f');
    let record = await care(page);
    assert.deepEqual([record.treats, record.happiness, record.health], [0, 74, 66]);
    assert.deepEqual(await clicks(page), [880, 880, 880]);
    await page.clock.runFor(1000);
    for (const key of ['f', 'p']) await page.keyboard.press(key);
    record = await care(page);
    assert.deepEqual([record.treats, record.happiness, record.health], [0, 74, 66]);
    assert.deepEqual(await clicks(page), [880, 880, 880]);
    assert.equal(await hearts(page), 0);
  });
});

test('the goal stays within 1 and 12, and its buttons play nothing', async () => {
  for (const [goal, button, shown] of [[2, '-', '1'], [11, '+', '12']]) {
    await withApp(server, seeded({ dailyGoal: goal }), async (page) => {
      await page.keyboard.press('2');
      for (let i = 0; i < 3; i++) await page.locator('.goal-btn', { hasText: button }).click();
      assert.equal(await page.locator('.goal-value').textContent(), shown);
      assert.equal((await care(page)).dailyGoal, Number(shown));
      assert.deepEqual(await clicks(page), []);
    });
  }
});

test('a focus completed while the room is shown adds a treat and a piece at once', async () => {
  await withApp(server, seeded({ total: 4 }), async (page) => {
    await page.keyboard.press('2');
    assert.equal(await page.locator('.room-item').count(), 1);
    await page.keyboard.press(' ');
    await page.clock.fastForward(minutes(25));
    assert.equal(await page.locator('.treat-count').textContent(), 'TREATS: 1');
    assert.deepEqual(await disabled(page), [false, false]);
    assert.deepEqual(await page.locator('.room-item').evaluateAll((els) => els.map((e) => e.title)),
      ['Food Bowl', 'Scratching Post']);
    assert.equal(await page.locator('.next-unlock').textContent(), 'Next unlock at 10 sessions: Cat Bed (5/10)');
    assert.deepEqual(await widths(page), ['53%', '60%']);
    // The room's cat idles through the break.
    assert.equal(await page.locator('.room-scene .zzz').count(), 0);
  });
});

const cells = (page) =>
  page.locator('.heatmap .heatmap-cell').evaluateAll((els) =>
    els.map((e) => ({ title: e.title, level: e.dataset.level })));

test('the heat map: its window of 84 days, levels against the goal, and the stats', async () => {
  const sessionLog = {
    '2025-12-13': 5, // before the window
    '2025-12-14': 1,
    '2026-01-10': 2,
    '2026-03-06': 3,
    '2026-03-07': 4,
    '2026-03-08': 2, // after today
  };
  await withApp(server, seeded({ sessionLog, happiness: 74.5, health: 29.5, total: 10 }), async (page) => {
    await page.keyboard.press('3');
    const map = page.locator('.heatmap');
    assert.equal(await map.getAttribute('role'), 'img');
    assert.equal(await map.getAttribute('aria-label'), 'Focus session history');
    assert.deepEqual(await page.locator('.history-stats .stat-label').allTextContents(),
      ['STREAK', 'BEST', 'TOTAL', 'HAPPY', 'HEALTH', 'GOAL']);
    assert.deepEqual(await page.locator('.history-stats .stat-value').allTextContents(),
      ['0', '0', '10', '75', '30', '3/day']);

    let shown = await cells(page);
    assert.equal(shown.length, 84);
    assert.deepEqual(shown[0], { title: '2025-12-14: 1 session', level: '1' });
    assert.deepEqual(shown[27], { title: '2026-01-10: 2 sessions', level: '1' });
    assert.deepEqual(shown[82], { title: '2026-03-06: 3 sessions', level: '2' });
    assert.deepEqual(shown[83], { title: '2026-03-07: 4 sessions', level: '3' });
    assert.deepEqual(shown[1], { title: '2025-12-15: 0 sessions', level: '0' });
    assert.equal(shown.filter((c) => c.level !== '0').length, 4);
    assert.ok(!shown.some((c) => c.title.startsWith('2025-12-13') || c.title.startsWith('2026-03-08')));

    // Column by column: seven days down, then the next column.
    const boxes = await page.locator('.heatmap .heatmap-cell').evaluateAll((els) =>
      els.map((e) => e.getBoundingClientRect()).map((r) => [Math.round(r.x), Math.round(r.y)]));
    const xs = [...new Set(boxes.map((b) => b[0]))];
    const ys = [...new Set(boxes.map((b) => b[1]))];
    assert.equal(xs.length, 12);
    assert.equal(ys.length, 7);
    boxes.forEach(([x, y], k) => {
      assert.equal(x, xs[Math.floor(k / 7)], `cell ${k} column`);
      assert.equal(y, ys[k % 7], `cell ${k} row`);
    });
    assert.ok(xs.every((x, i) => i === 0 || x > xs[i - 1]) && ys.every((y, i) => i === 0 || y > ys[i - 1]));

    // The goal lowered to 1 on the ROOM tab recolours the past days.
    await page.keyboard.press('2');
    await page.locator('.goal-btn', { hasText: '-' }).click();
    await page.locator('.goal-btn', { hasText: '-' }).click();
    await page.keyboard.press('3');
    shown = await cells(page);
    assert.deepEqual([shown[0].level, shown[27].level, shown[82].level, shown[83].level], ['2', '3', '3', '3']);
    assert.ok(!shown.some((c) => c.level === '1'));
    assert.equal(await page.locator('.history-stats .stat-value').nth(5).textContent(), '1/day');

    const legend = await page.locator('.heatmap-legend > *').evaluateAll((els) =>
      els.map((e) => e.textContent || `${e.dataset.level} ${getComputedStyle(e).backgroundColor}` +
        ` ${e.title === '' ? '' : 'titled'}`.trimEnd()));
    assert.deepEqual(legend, [
      'LESS', '0 rgba(185, 246, 200, 0.12)', '1 rgb(77, 138, 99)', '2 rgb(126, 200, 238)', '3 rgb(255, 183, 77)', 'MORE',
    ]);
  });
});

test('the heat map follows the date at each drawing, not the date at start', async () => {
  await withApp(server, { ...seeded({ sessionLog: { '2026-03-08': 1 } }), time: new Date('2026-03-07T23:59:00') },
    async (page) => {
      await page.keyboard.press('3');
      assert.equal((await cells(page))[83].title, '2026-03-07: 0 sessions');
      await page.clock.runFor(minutes(2));
      // Midnight alone draws nothing; the next change does.
      assert.equal((await cells(page))[83].title, '2026-03-07: 0 sessions');
      await page.keyboard.press('1');
      await page.keyboard.press('3');
      const shown = await cells(page);
      assert.deepEqual(shown[83], { title: '2026-03-08: 1 session', level: '1' });
      assert.equal(shown[0].title, '2025-12-15: 0 sessions');
    });
});

test('the room and history classes have their looks', async () => {
  await withApp(server, seeded({ total: 100, treats: 1 }), async (page) => {
    await page.keyboard.press('2');
    const look = (selector, props) =>
      page.locator(selector).first().evaluate((e, ps) => {
        const s = getComputedStyle(e);
        return Object.fromEntries(ps.map((p) => [p, s.getPropertyValue(p)]));
      }, props);
    assert.deepEqual(await look('.room-decorations', ['position', 'bottom', 'left', 'right', 'flex-wrap', 'z-index']),
      { position: 'absolute', bottom: '10px', left: '6px', right: '6px', 'flex-wrap': 'wrap', 'z-index': '0' });
    assert.deepEqual(await look('.room-scene', ['min-height', 'align-items', 'overflow', 'border-top']),
      { 'min-height': '170px', 'align-items': 'flex-end', overflow: 'visible',
        'border-top': '1px dashed rgba(185, 246, 200, 0.25)' });
    // The hearts after FEED rise over the scene's top edge and show whole:
    // the top of their glyphs is drawn, not cut off by the scene.
    await page.keyboard.press('f');
    await page.clock.runFor(450);
    const hearts = await page.evaluate(() => {
      const h = document.querySelector('.pulse-hearts').getBoundingClientRect();
      const scene = document.querySelector('.room-scene').getBoundingClientRect();
      const hit = document.elementFromPoint(h.left + h.width / 2, h.top + 2);
      return { above: h.top < scene.top, hit: hit && hit.className };
    });
    assert.deepEqual(hearts, { above: true, hit: 'pulse-hearts' });
    assert.deepEqual(await look('.care-track', ['height', 'background-color', 'overflow']),
      { height: '8px', 'background-color': 'rgba(185, 246, 200, 0.15)', overflow: 'hidden' });
    assert.deepEqual(await look('.goal-btn', ['width', 'height', 'font-size', 'background-color']),
      { width: '20px', height: '20px', 'font-size': '11px', 'background-color': 'rgb(22, 56, 40)' });
    assert.deepEqual(await look('.treat-count', ['color', 'font-size']),
      { color: 'rgb(255, 183, 77)', 'font-size': '9px' });
    // At the window's width the eight pieces take two lines: six, then two.
    const rows = await page.locator('.room-item').evaluateAll((els) =>
      els.map((e) => Math.round(e.getBoundingClientRect().bottom)));
    assert.equal(new Set(rows.slice(0, 6)).size, 1);
    assert.equal(new Set(rows.slice(6)).size, 1);
    assert.ok(rows[6] > rows[0]);
    await page.keyboard.press('3');
    assert.deepEqual(await look('.heatmap', ['display', 'grid-auto-flow', 'padding-top', 'row-gap']),
      { display: 'grid', 'grid-auto-flow': 'column', 'padding-top': '8px', 'row-gap': '3px' });
    assert.deepEqual(await look('.heatmap-legend .heatmap-cell', ['width', 'height', 'flex-grow', 'flex-shrink']),
      { width: '10px', height: '10px', 'flex-grow': '0', 'flex-shrink': '0' });
    assert.deepEqual(await look('.heatmap-cell[data-level="3"]', ['box-shadow']),
      { 'box-shadow': 'rgb(255, 183, 77) 0px 0px 4px 0px' });
  });
});

// Each cell of a canvas, read at its top-left bitmap pixel: its colour as
// #rrggbb, or '' where nothing was painted.
const readCells = (canvas, px) =>
  canvas.evaluate((c, cell) => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const rows = [];
    for (let y = 0; y < c.height; y += cell) {
      const row = [];
      for (let x = 0; x < c.width; x += cell) {
        const i = (y * c.width + x) * 4;
        row.push(data[i + 3] === 0 ? ''
          : `#${[0, 1, 2].map((k) => data[i + k].toString(16).padStart(2, '0')).join('')}`);
      }
      rows.push(row);
    }
    return rows;
  }, px);

test('the food bowl is painted cell by cell as its table says', async () => {
  const bowl = [
    [1, 4, 10, 1, '#1b1023'], [2, 5, 8, 2, '#1b1023'], [3, 6, 6, 1, '#1b1023'], [3, 5, 6, 1, '#f6e9d8'],
    [4, 4, 1, 1, '#c06a34'], [6, 4, 1, 1, '#e8965a'], [7, 5, 1, 1, '#c06a34'],
  ];
  const expected = Array.from({ length: 9 }, () => Array(12).fill(''));
  for (const [x, y, w, h, color] of bowl) {
    for (let j = y; j < y + h; j++) for (let i = x; i < x + w; i++) expected[j][i] = color;
  }
  await withApp(server, seeded({ total: 1 }), async (page) => {
    await page.keyboard.press('2');
    const canvas = page.locator('.room-item[title="Food Bowl"] canvas');
    assert.deepEqual([await canvas.getAttribute('width'), await canvas.getAttribute('height')], ['48', '36']);
    assert.equal(await canvas.evaluate((c) => c.style.imageRendering), 'pixelated');
    assert.deepEqual(await readCells(canvas, 4), expected);
  });
});
