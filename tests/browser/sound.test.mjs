// The sound cues as the page plays them through Web Audio: what is
// scheduled for each cue, when the output is opened, what happens without
// one, and what a cue sounds like when rendered.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serveDist, withApp } from './harness.mjs';
import { installAudio, audioLog, renderOffline, expectedTone } from './audio.mjs';

const pages = fileURLToPath(new URL('../../build/wasm/ui/test-pages/sound/', import.meta.url));

let server;
before(async () => {
  server = await serveDist(pages);
});
after(async () => {
  await server.close();
});

const withSoundPage = (mode, body) =>
  withApp(server, { clock: false, ready: 'body.ready', init: installAudio, initArg: mode }, body);

const asked = async (page) => Number(await page.locator('#asked').textContent());

// Deep equality with numbers compared to within a nanosecond or so, since
// note starts are sums of durations.
function assertClose(actual, expected, path = 'value') {
  if (typeof expected === 'number') {
    assert.equal(typeof actual, 'number', path);
    assert.ok(Math.abs(actual - expected) < 1e-9, `${path}: ${actual} is not ${expected}`);
  } else if (expected && typeof expected === 'object') {
    assert.ok(actual && typeof actual === 'object', `${path}: ${JSON.stringify(actual)}`);
    assert.deepEqual(Object.keys(actual).sort(), Object.keys(expected).sort(), path);
    for (const key of Object.keys(expected)) assertClose(actual[key], expected[key], `${path}.${key}`);
  } else {
    assert.equal(actual, expected, path);
  }
}

// [button, [frequency, start within the cue, duration] for each tone]
const cues = [
  ['#click', [[880, 0, 0.05]]],
  ['#focus-complete', [[523, 0, 0.12], [659, 0.12, 0.12], [784, 0.24, 0.12], [1047, 0.36, 0.22]]],
  ['#break-complete', [[784, 0, 0.12], [659, 0.12, 0.12], [523, 0.24, 0.22]]],
  ['#abandon', [[220, 0, 0.1], [180, 0.1, 0.16]]],
  // One event asking for the click and then the abandon cue: both begin at
  // the same moment and overlap.
  ['#reset', [[880, 0, 0.05], [220, 0, 0.1], [180, 0.1, 0.16]]],
];

test('each cue schedules its square tones back to back against one moment, with the envelope', async () => {
  await withSoundPage('record', async (page) => {
    for (const [button, notes] of cues) {
      const before = (await audioLog(page)).tones.length;
      await page.click(button);
      const tones = (await audioLog(page)).tones.slice(before);
      assert.equal(tones.length, notes.length, button);
      const t0 = tones[0].start[0];
      assert.ok(t0 >= 0, `${button} starts at ${t0}`);
      notes.forEach(([frequency, offset, duration], i) =>
        assertClose(tones[i], expectedTone(frequency, t0 + offset, duration), `${button} tone ${i}`));
    }
    assert.equal((await audioLog(page)).contexts, 1);
    assert.equal(await asked(page), cues.length);
  });
});

test('muted from the start nothing is opened; the first cue after unmuting opens the one output', async () => {
  await withSoundPage('record', async (page) => {
    await page.click('#mute');
    assert.equal(await page.locator('#mute').textContent(), '♪ off');
    for (const [button] of cues) await page.click(button);
    assert.equal(await asked(page), cues.length);
    assertClose(await audioLog(page), { contexts: 0, refused: 0, tones: [] });

    // Unmuting replays nothing asked for while muted.
    await page.click('#mute');
    assert.equal(await page.locator('#mute').textContent(), '♪ on');
    assert.equal((await audioLog(page)).contexts, 0);
    await page.click('#abandon');
    let log = await audioLog(page);
    assert.deepEqual([log.contexts, log.tones.map((t) => t.frequency[0][1])], [1, [220, 180]]);

    // Muting again stops further cues but keeps the output; the next cue
    // after that uses it.
    await page.click('#mute');
    await page.click('#focus-complete');
    assert.equal((await audioLog(page)).tones.length, 2);
    await page.click('#mute');
    await page.click('#click');
    await page.click('#break-complete');
    log = await audioLog(page);
    assert.deepEqual([log.contexts, log.tones.length], [1, 6]);
  });
});

test('the output is suspended once a cue has ended and runs again for the next one', async () => {
  await withSoundPage('record', async (page) => {
    const states = () => page.evaluate(() => window.__states);
    const suspended = () => page.waitForFunction(() => window.__context.state === 'suspended', null, { timeout: 5000 });
    await page.click('#focus-complete');
    await suspended();
    assert.deepEqual(await states(), ['running', 'suspended']);
    const { tones } = await audioLog(page);
    const frozen = await page.evaluate(() => window.__context.currentTime);
    assert.ok(frozen >= tones.at(-1).stop[0], `suspended at ${frozen}, before the last tone ends`);

    // Two cues of one event, asked for while suspended: both are scheduled
    // against the standing clock, and both are heard before it stops again.
    await page.click('#reset');
    const later = (await audioLog(page)).tones.slice(tones.length);
    assert.ok(later[0].start[0] >= frozen);
    await page.waitForFunction(() => window.__states.length === 4, null, { timeout: 5000 });
    assert.deepEqual(await states(), ['running', 'suspended', 'running', 'suspended']);
    const ended = await page.evaluate(() => window.__context.currentTime);
    assert.ok(ended >= Math.max(...later.map((t) => t.stop[0])));
    assert.equal((await audioLog(page)).contexts, 1);
  });
});

test('a cue asked for while a suspension is still completing sounds at its time, as do those before and after', async () => {
  await withSoundPage('late', async (page) => {
    const waitFor = (fn, arg) => page.waitForFunction(fn, arg, { timeout: 5000 });
    // Every tone asked for so far ends while no further cue is asked for.
    const allEnd = async (name) => {
      const { tones } = await audioLog(page);
      await waitFor((count) => window.__ended === count, tones.length).catch(() => {
        assert.fail(`${name}: ${tones.length} tones asked for, only some ended`);
      });
    };
    const releaseAndSettle = async (asked) => {
      await waitFor((n) => window.__suspendsAsked === n, asked);
      await page.evaluate(() => window.__releaseSuspend());
      await waitFor(() => window.__context.state === 'suspended');
    };

    await page.click('#focus-complete');
    await allEnd('before');
    await waitFor(() => window.__suspendsAsked === 1);
    assert.equal(await page.evaluate(() => window.__context.state), 'running');

    // Asked for after the suspension was asked for and before it completes;
    // it completes at once.
    await page.evaluate(() => {
      document.querySelector('#click').click();
      window.__releaseSuspend();
    });
    await allEnd('during');
    await releaseAndSettle(2);

    await page.click('#abandon');
    await allEnd('after');
    await releaseAndSettle(3);
    assert.equal((await audioLog(page)).contexts, 1);
  });
});

test('where only the prefixed constructor exists, the cues play through it', async () => {
  await withSoundPage('prefixed', async (page) => {
    await page.click('#click');
    await page.click('#abandon');
    const log = await audioLog(page);
    assert.equal(log.contexts, 1);
    assertClose(log.tones[0], expectedTone(880, log.tones[0].start[0], 0.05));
    assert.deepEqual(log.tones.map((t) => t.frequency[0][1]), [880, 220, 180]);
  });
});

test('without a usable output every cue is skipped silently and the page goes on', async () => {
  const cases = [
    ['none', { contexts: 0, refused: 0, tones: 0 }],
    // A refused output is tried again by every cue: the last button asks
    // for two.
    ['refused', { contexts: 0, refused: cues.length + 1, tones: 0 }],
    ['failing', { contexts: 1, refused: 0, tones: 0 }],
  ];
  for (const [mode, expected] of cases) {
    await withSoundPage(mode, async (page) => {
      for (const [button] of cues) await page.click(button);
      assert.equal(await asked(page), cues.length, mode);
      const log = await audioLog(page);
      assert.deepEqual({ contexts: log.contexts, refused: log.refused, tones: log.tones.length }, expected, mode);
    });
  }
});

// Rising zero crossings of the samples between two times, at sub-sample
// precision, give the pitch.
function pitch(samples, rate, from, to) {
  const crossings = [];
  for (let i = Math.ceil(from * rate) + 1; i < to * rate; i++) {
    const [a, b] = [samples[i - 1], samples[i]];
    if (a < 0 && b >= 0) crossings.push((i - 1 + a / (a - b)) / rate);
  }
  return (crossings.length - 1) / (crossings.at(-1) - crossings[0]);
}

// The largest magnitude within a window around a time.
function level(samples, rate, at, halfWidth = 0.002) {
  let max = 0;
  for (let i = Math.floor((at - halfWidth) * rate); i <= (at + halfWidth) * rate; i++) {
    max = Math.max(max, Math.abs(samples[Math.max(0, i)]));
  }
  return max;
}

test('a rendered focus-complete cue has the pitches of its notes and the rise and fall of each tone', async () => {
  await withSoundPage('offline', async (page) => {
    await page.click('#focus-complete');
    const samples = await renderOffline(page);
    const rate = 48000;

    // Past the previous note's tail and before the decay gets too faint.
    const notes = [[523, 0, 0.12], [659, 0.12, 0.12], [784, 0.24, 0.12], [1047, 0.36, 0.22]];
    for (const [frequency, start, duration] of notes) {
      const measured = pitch(samples, rate, start + 0.03, start + duration - 0.01);
      assert.ok(Math.abs(measured / frequency - 1) < 0.005, `${frequency} Hz measured as ${measured}`);
    }

    // The first tone: silent at its start, up at the peak after 20 ms, then
    // falling exponentially, from 0.15 toward 0.001 at its end.
    const expectedLevel = (t) => 0.15 * (0.001 / 0.15) ** ((t - 0.02) / (0.12 - 0.02));
    assert.ok(Math.abs(samples[0]) < 1e-3, `first sample ${samples[0]}`);
    assert.ok(level(samples, rate, 0.002, 0.001) < 0.03);
    const peak = level(samples, rate, 0.02);
    assert.ok(peak > 0.13 && peak < 0.18, `peak ${peak}`);
    for (const t of [0.04, 0.06, 0.08]) {
      const ratio = level(samples, rate, t, 0.0015) / expectedLevel(t);
      assert.ok(ratio > 0.8 && ratio < 1.25, `level at ${t} s is ${ratio} of the expected`);
    }

    // The last tone holds about 0.001 after its fall, and nothing sounds
    // once it stops at 0.63 s.
    const tail = level(samples, rate, 0.605, 0.02);
    assert.ok(tail > 0.0005 && tail < 0.002, `tail ${tail}`);
    const after = samples.slice(Math.ceil(0.632 * rate));
    assert.ok(after.every((s) => s === 0), `sound after the last stop: ${Math.max(...after.map(Math.abs))}`);
  });
});
