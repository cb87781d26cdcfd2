import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, withApp as harnessWithApp, minutes } from './harness.mjs';
import { installAudio, audioLog } from './audio.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

// The cat plays no part here: reduced motion keeps the long phases cheap.
const withApp = (body) => harnessWithApp(server, { init: installAudio, initArg: 'record', reducedMotion: true }, body);
const frequencies = (log) => log.tones.map((t) => t.frequency[0][1]);

test('muted from the start, no audio output is opened until a cue plays unmuted', async () => {
  await withApp(async (page) => {
    await page.locator('.mute-btn').click();
    await page.keyboard.press(' ');
    await page.keyboard.press(' ');
    assert.equal((await audioLog(page)).contexts, 0);
    await page.locator('.mute-btn').click();
    await page.keyboard.press('2');
    assert.equal((await audioLog(page)).contexts, 0);
    await page.keyboard.press(' ');
    const log = await audioLog(page);
    assert.equal(log.contexts, 1);
    assert.deepEqual(frequencies(log), [880]);
  });
});

test('R in a running focus schedules the click and the abandon cue against one time', async () => {
  await withApp(async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(2000);
    await page.keyboard.press('r');
    const log = await audioLog(page);
    assert.equal(log.contexts, 1);
    assert.deepEqual(frequencies(log), [880, 880, 220, 180]);
    const [, click, first] = log.tones;
    assert.equal(click.start[0], first.start[0]);
  });
});

test('a completed focus plays its four notes once; the break plays nothing more until it ends', async () => {
  await withApp(async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25));
    assert.deepEqual(frequencies(await audioLog(page)), [880, 523, 659, 784, 1047]);
    await page.clock.runFor(minutes(5) - 1000);
    assert.equal((await audioLog(page)).tones.length, 5);
    await page.clock.runFor(1000);
    assert.deepEqual(frequencies(await audioLog(page)).slice(5), [784, 659, 523]);
  });
});
