// A stored record whose text does not read, as the user meets it: the text
// stays in the store as it was, the shell is asked to keep it, and the notice
// names the record and offers it back from a backup or starts it afresh.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, withApp, screen } from './harness.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

const goodCare =
  '{"dailyGoal":3,"sessionLog":{"2026-03-05":3,"2026-03-06":2},"treats":4,"happiness":81.5,"health":77,' +
  '"lastEvaluatedDate":"2026-03-06","unlockedDecorations":[]}';
// One bit of the first comma flipped: a dash.
const damagedCare = goodCare.replace(',', '-');
const storage = {
  'quillby-stats': '{"streak":2,"best":5,"totalSessions":41}',
  'quillby-care': damagedCare,
  'quillby-breed': 'ginger',
};

// The shell's side of the link: what the page sends is kept for the test.
function playShell() {
  window.__sent = [];
  window.webkit = { messageHandlers: { quillby: { postMessage: (m) => window.__sent.push(m) } } };
}

const sent = (page, type) => page.evaluate((t) => window.__sent.filter((m) => m.type === t), type);
const answer = (page, body) =>
  page.evaluate((b) => window.quillbyShell('unreadable-kept', JSON.stringify(b)), body);
const backup = (care) =>
  JSON.stringify({
    format: 'quillby-records', version: 1, exportedAt: '2026-03-05T10:00:00.000Z',
    entries: { 'quillby-stats': '{"streak":1,"best":5,"totalSessions":40}', 'quillby-care': care, 'quillby-breed': 'ginger' },
  });

test('a damaged care record is kept, named on screen and restored from a backup on the user\'s word', async () => {
  await withApp(server, { storage, init: playShell }, async (page) => {
    assert.equal(await screen.stored(page, 'quillby-care'), damagedCare);
    const keep = await sent(page, 'keep-unreadable');
    assert.deepEqual(keep.map((m) => m.body), [{ key: 'quillby-care', text: damagedCare }]);

    const notice = page.locator('.unreadable-notice');
    assert.equal(await notice.getAttribute('role'), 'alert');
    assert.equal(await screen.text(page, '.unreadable-title'), "The cat's care record could not be read.");
    assert.match(await screen.text(page, '.unreadable-kept'), /kept as it was in the store\. Nothing is written over it/);
    assert.equal(await page.locator('button:has-text("START AFRESH")').isDisabled(), true);

    // A focus completed meanwhile does not write over it.
    await page.keyboard.press('Space');
    await page.clock.runFor(25 * 60 * 1000);
    assert.equal(await screen.stored(page, 'quillby-care'), damagedCare);

    await answer(page, {
      key: 'quillby-care', path: '/home/u/.local/share/quillby/unreadable/quillby-care-2026-03-07T100000.txt',
      error: '', backupDate: '2026-03-05', backupDocument: backup(goodCare),
    });
    assert.match(await screen.text(page, '.unreadable-kept'), /quillby-care-2026-03-07T100000\.txt\./);
    assert.equal(await screen.text(page, '.unreadable-backup'),
      'The backup of 2026-03-05 holds a readable one: HAPPINESS 82 \u00b7 HEALTH 77 \u00b7 GOAL 3/day \u00b7 DAYS 2 \u00b7 TREATS 4.');
    assert.equal(await screen.stored(page, 'quillby-care'), damagedCare);

    await page.click('button:has-text("RESTORE 2026-03-05")');
    assert.equal(await screen.stored(page, 'quillby-care'), goodCare);
    assert.equal(await page.locator('.unreadable-notice').count(), 0);
    assert.equal(await screen.text(page, '.unreadable-line'),
      "The cat's care record is restored from the backup of 2026-03-05.");
    await page.keyboard.press('3');
    const values = await screen.stats(page);
    assert.ok(values.includes('82') && values.includes('77'), values.join(' '));
  });
});

test('a damaged record with no readable backup starts afresh once its text is kept, and not before', async () => {
  await withApp(server, { storage, init: playShell }, async (page) => {
    await answer(page, { key: 'quillby-care', path: '', error: 'unable to create /x: No space left on device' });
    assert.match(await screen.text(page, '.unreadable-kept'), /no copy could be written to a file \(unable to create \/x: No space left on device\)/);
    assert.equal(await screen.text(page, '.unreadable-backup'), 'No backup holds a readable one.');
    assert.equal(await page.locator('button:has-text("START AFRESH")').isDisabled(), true);
    assert.equal(await page.locator('button:has-text("RESTORE")').count(), 0);

    await answer(page, { key: 'quillby-care', path: '/data/unreadable/quillby-care-1.txt' });
    await page.click('button:has-text("START AFRESH")');
    const care = JSON.parse(await screen.stored(page, 'quillby-care'));
    assert.equal(care.happiness, 70);
    assert.equal(await page.locator('.unreadable-notice').count(), 0);
    assert.equal(await screen.text(page, '.unreadable-line'),
      "The cat's care record starts afresh; the text that could not be read stays in /data/unreadable/quillby-care-1.txt.");
    // The next start finds a readable record and shows no notice.
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    assert.equal(await page.locator('.unreadable-notice').count(), 0);
  });
});

test('without a shell the damaged text stays in the store and the notice still shows', async () => {
  await withApp(server, { storage }, async (page) => {
    assert.equal(await screen.text(page, '.unreadable-title'), "The cat's care record could not be read.");
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    assert.equal(await screen.stored(page, 'quillby-care'), damagedCare);
    assert.equal(await page.locator('.unreadable-notice').count(), 1);
  });
});
