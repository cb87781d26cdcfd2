import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screen, servedApp } from './harness.mjs';

const withApp = servedApp();
const { stored } = screen;

const breeds = [
  ['snowy', 'Snowy', '#f7efe1'], ['shadow', 'Shadow', '#332c3d'], ['frost', 'Frost', '#eae6df'],
  ['slate', 'Slate', '#888c95'], ['ginger', 'Ginger', '#e8965a'], ['siamese', 'Siamese', '#f2e3c6'],
  ['tabby', 'Tabby', '#9aa0a6'], ['patches', 'Patches', '#f4ede1'],
];
const label = (name) => `${name} \u2014 change cat`;
const button = (page) => page.locator('.change-cat-btn').textContent();
const isOpen = async (page) => (await page.locator('.picker-backdrop').count()) === 1;
const catBitmap = (page) => page.locator('.cat-stage canvas').first().evaluate((c) => c.toDataURL());

test('the picker shows the eight breeds as idle cats in catalog order, the chosen one marked', async () => {
  await withApp({ storage: { 'quillby-breed': 'snowy' } }, async (page) => {
    assert.equal(await button(page), label('Snowy'));
    // The button sits right after the cat, before the clock.
    assert.deepEqual(
      await page.locator('.crt-screen > *').evaluateAll((els) => els.slice(5, 8).map((e) => e.className)),
      ['phase-label', 'cat-stage', 'change-cat-btn'],
    );
    await page.locator('.change-cat-btn').click();
    assert.ok(await isOpen(page));
    assert.equal(await page.locator('.picker-header span').textContent(), 'CHOOSE YOUR CAT');
    assert.equal(await page.locator('.picker-close').textContent(), '\u00d7');
    assert.equal(await page.locator('.picker-close').getAttribute('aria-label'), 'close');
    assert.deepEqual(await page.locator('.picker-name').allTextContents(), breeds.map((b) => b[1]));
    assert.deepEqual(
      await page.locator('.picker-cell').evaluateAll((els) => els.map((e) => e.className)),
      ['picker-cell picker-cell-selected', ...Array(7).fill('picker-cell')],
    );
    assert.deepEqual(await page.locator('.picker-cell canvas').evaluateAll((cs) => cs.map((c) => [c.style.width, c.width])),
      Array(8).fill(['72px', 80]));
    // Each thumbnail is the breed's idle cat: the same bitmap the stage
    // draws once that breed is chosen, in the breed's own fur.
    const thumbs = await page.locator('.picker-cell canvas').evaluateAll((cs) => cs.map((c) => c.toDataURL()));
    assert.equal(new Set(thumbs).size, 8);
    // Cell (5, 12) lies in the body, where every breed paints its fur.
    const furs = await page.locator('.picker-cell canvas').evaluateAll((cs) => cs.map((c) => {
      const d = c.getContext('2d').getImageData(5 * 4, 12 * 4, 1, 1).data;
      return '#' + [...d.slice(0, 3)].map((v) => v.toString(16).padStart(2, '0')).join('');
    }));
    assert.deepEqual(furs, breeds.map((b) => b[2]));
    for (let i = 0; i < 8; i++) {
      if (!(await isOpen(page))) await page.locator('.change-cat-btn').click();
      await page.locator('.picker-cell').nth(i).click();
      assert.equal(await isOpen(page), false);
      assert.equal(await catBitmap(page), thumbs[i], breeds[i][0]);
    }
  });
});

test('clicks on the panel keep the dialog open; the backdrop, the close button and Escape close it', async () => {
  await withApp({}, async (page) => {
    await page.locator('.change-cat-btn').click();
    await page.locator('.picker-panel').click({ position: { x: 5, y: 5 } });
    await page.locator('.picker-header span').click();
    assert.ok(await isOpen(page));
    // The keys work on under the dialog.
    await page.keyboard.press('2');
    assert.equal(await screen.activeTab(page), 'ROOM');
    assert.ok(await isOpen(page));
    await page.keyboard.press('1');
    await page.locator('.picker-backdrop').click({ position: { x: 5, y: 5 } });
    assert.equal(await isOpen(page), false);
    await page.locator('.change-cat-btn').click();
    await page.locator('.picker-close').click();
    assert.equal(await isOpen(page), false);
    await page.locator('.change-cat-btn').click();
    await page.keyboard.press('Escape');
    assert.equal(await isOpen(page), false);
    assert.equal(await stored(page, 'quillby-breed'), 'snowy');
  });
});

test('choosing the eighth cell stores patches, redraws the cat and survives a reload', async () => {
  await withApp({}, async (page) => {
    assert.equal(await stored(page, 'quillby-breed'), 'snowy');
    const before = await catBitmap(page);
    await page.locator('.change-cat-btn').click();
    await page.locator('.picker-cell').nth(7).click();
    assert.equal(await stored(page, 'quillby-breed'), 'patches');
    assert.equal(await button(page), label('Patches'));
    const patches = await catBitmap(page);
    assert.notEqual(patches, before);
    // The room's cat is drawn in the chosen breed too.
    await page.keyboard.press('2');
    assert.equal(await page.locator('.room-scene .cat-stage canvas').evaluate((c) => c.toDataURL()), patches);
    await page.keyboard.press('1');
    await page.reload();
    await page.locator('.change-cat-btn').waitFor();
    assert.equal(await button(page), label('Patches'));
    await page.locator('.change-cat-btn').click();
    assert.equal(await page.locator('.picker-cell-selected .picker-name').textContent(), 'Patches');
  });
});

test('an unknown stored id is kept, named as unreadable and drawn as Snowy; an empty text counts as nothing stored', async () => {
  await withApp({ storage: { 'quillby-breed': 'tiger' } }, async (page) => {
    assert.equal(await button(page), label('Snowy'));
    assert.equal(await stored(page, 'quillby-breed'), 'tiger');
    assert.equal(await page.locator('.unreadable-title').textContent(), 'The chosen cat could not be read.');
    await page.locator('.change-cat-btn').click();
    assert.equal(await page.locator('.picker-cell-selected').count(), 1);
  });
  await withApp({ storage: { 'quillby-breed': '' } }, async (page) => {
    assert.equal(await button(page), label('Snowy'));
    assert.equal(await stored(page, 'quillby-breed'), 'snowy');
  });
});
