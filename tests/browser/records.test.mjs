// EXPORT and IMPORT on the HISTORY tab: the records file goes out through a
// download and comes back through the file input, byte for byte, and the tab
// stays clean under axe-core in each of its states.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { axeViolations, serveDist, withApp } from './harness.mjs';

const keys = ['quillby-stats', 'quillby-care', 'quillby-breed'];

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

// A month of history, with texts the program would not write itself but
// reads as stored: a member of another version, digits in odd forms.
function monthOfHistory() {
  const sessionLog = {};
  for (let i = 0; i < 30; i++) {
    const d = new Date(2026, 1, 5 + i);
    const key = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    sessionLog[key] = i % 5;
  }
  return {
    'quillby-care':
      `{"dailyGoal":3,"sessionLog":${JSON.stringify(sessionLog)},"treats":4,"happiness":61.30000000000001,` +
      '"health":77.25,"lastEvaluatedDate":"2026-03-06","unlockedDecorations":[],"note":"caf\u00e9 \\ud83d\\ude00"}',
    'quillby-stats': '{"streak":3,"best":9,"totalSessions":58,"since":"v0"}',
    'quillby-breed': 'ginger',
  };
}

const stored = (page) => page.evaluate((ks) => ks.map((k) => localStorage.getItem(k)), keys);
// What the tab shows apart from the records row.
const historyShown = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.history-view > :not(.records), .history-view > :not(.records) *')].map(
      (e) => `${e.className}|${e.getAttribute('data-level') ?? ''}|${e.getAttribute('title') ?? ''}|${e.children.length ? '' : e.textContent}`,
    ),
  );

async function exportFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('button:has-text("EXPORT")')]);
  return { name: download.suggestedFilename(), text: await readFile(await download.path(), 'utf8') };
}

async function importFile(page, buffer) {
  const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('button:has-text("IMPORT")')]);
  await chooser.setFiles({ name: 'records.json', mimeType: 'application/json', buffer });
}

test('a month exported and imported into a fresh profile gives the same texts and the same tab', async () => {
  let exported;
  let texts;
  let shown;
  await withApp(server, { storage: monthOfHistory() }, async (page) => {
    await page.keyboard.press('3');
    texts = await stored(page);
    shown = await historyShown(page);
    exported = await exportFile(page);
  });
  assert.equal(exported.name, 'quillby-records-2026-03-07.json');
  const document = JSON.parse(exported.text);
  assert.equal(document.format, 'quillby-records');
  assert.equal(document.version, 1);
  assert.deepEqual(keys.map((k) => document.entries[k]), texts);

  await withApp(server, {}, async (page) => {
    await page.keyboard.press('3');
    await importFile(page, Buffer.from(exported.text));
    await page.locator('.records-preview').waitFor();
    assert.deepEqual(await page.locator('.records-compare td').allTextContents(),
      ['', '0', '58', '0', '3', '0', '9', '0', '24', '3', '3', '70', '61', '80', '77', '0', '4', '0', '6', 'Snowy', 'Ginger']);
    // The rows that REPLACE changes are marked, and a screen reader hears it.
    assert.deepEqual(await page.locator('.records-row-changed th').allTextContents(),
      ['SESSIONS, changes', 'STREAK, changes', 'BEST, changes', 'DAYS, changes', 'HAPPINESS, changes',
        'HEALTH, changes', 'TREATS, changes', 'DECOR, changes', 'CAT, changes']);
    await page.click('button:has-text("REPLACE")');
    await page.locator('.records-preview').waitFor({ state: 'detached' });
    assert.deepEqual(await stored(page), texts);
    assert.deepEqual(await historyShown(page), shown);
    assert.equal(await page.locator('.records-line').textContent(), 'Records imported.');
  });
});

test('the import preview and its buttons fit in the window at its smallest and at its first size', async () => {
  // Settings and a log of focuses, so that the preview shows every row it has.
  const incoming = JSON.stringify({
    format: 'quillby-records', version: 1, exportedAt: '',
    entries: {
      'quillby-stats': '{}', 'quillby-care': '{}', 'quillby-breed': 'tabby',
      'quillby-settings': '{"focusMinutes":30,"pauseWhenAway":true,"restDays":[1,2,3,4,5,6,7],"awayUntil":"2026-12-31"}',
      'quillby-sessions': '{"focuses":[["2026-03-05","09:00",25,"write"]],"folded":[]}',
    },
  });
  for (const [width, height] of [[400, 680], [480, 800]]) {
    await withApp(server, { storage: monthOfHistory() }, async (page) => {
      await page.setViewportSize({ width, height });
      await page.keyboard.press('3');
      await importFile(page, Buffer.from(incoming));
      await page.locator('.records-preview').waitFor();
      const fit = await page.evaluate(() => ({
        scrolls: document.documentElement.scrollHeight > innerHeight,
        buttons: [...document.querySelectorAll('.records-preview button')].map((b) => b.getBoundingClientRect().bottom <= innerHeight),
        top: document.querySelector('.records-preview').getBoundingClientRect().top >= 0,
      }));
      assert.deepEqual(fit, { scrolls: false, buttons: [true, true], top: true }, `${width}x${height}`);
      // The heat map is back once the import is answered.
      await page.click('button:has-text("CANCEL")');
      assert.equal(await page.locator('.heatmap').isVisible(), true);
    });
  }
});

test('a file that is not valid UTF-8 is refused, not repaired by a decoder', async () => {
  await withApp(server, {}, async (page) => {
    await page.keyboard.press('3');
    const before = await stored(page);
    const text = '{"format":"quillby-records","version":1,"exportedAt":"x","entries":{"quillby-stats":"{}",' +
      '"quillby-care":"{}","quillby-breed":"a';
    await importFile(page, Buffer.concat([Buffer.from(text), Buffer.from([0xed, 0xa0, 0x80]), Buffer.from('"}}')]));
    await page.locator('.records-line:has-text("Not imported")').waitFor();
    assert.equal(await page.locator('.records-line').textContent(), 'Not imported: the file is not UTF-8 text.');
    assert.deepEqual(await stored(page), before);
  });
});

test('axe-core finds nothing on the HISTORY tab in any of its states', async () => {
  const check = async (page, state) => {
    assert.deepEqual(await axeViolations(page), [], state);
  };
  // The real clock, since axe-core waits on timers of its own.
  await withApp(server, { clock: false, storage: monthOfHistory() }, async (page) => {
    await page.keyboard.press('3');
    await check(page, 'the records row');
    await importFile(page, Buffer.from('not json'));
    await page.locator('.records-line:has-text("Not imported")').waitFor();
    await check(page, 'a refused file');
    await importFile(page, Buffer.from(JSON.stringify({
      format: 'quillby-records', version: 1, exportedAt: '', entries: { 'quillby-stats': '{}', 'quillby-care': '{}', 'quillby-breed': 'tabby' },
    })));
    await page.locator('.records-preview').waitFor();
    await check(page, 'the import preview');
    await page.keyboard.press(' ');
    await page.locator('button[aria-label="import records"][disabled]').waitFor();
    await check(page, 'import waiting while a focus runs');
  });
});
