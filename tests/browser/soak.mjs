// A virtual-time soak of the whole UI: focus and break cycles with random
// pauses, resets, tab switches and reloads, checked against a small model of
// the counting rules, with the page's memory measured along the way.
//   node tests/browser/soak.mjs [cycles, default 10000] [seed]
import assert from 'node:assert/strict';
import { serveDist, openApp, screen } from './harness.mjs';

const cycles = Number(process.argv[2] ?? 10000);
let seed = Number(process.argv[3] ?? 16);
const checkEvery = 250;
const reloadEvery = 1000;

// mulberry32: a small seeded generator, so a failing run can be repeated.
function random() {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const chance = (p) => random() < p;
const between = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

const pad = (n, w) => String(n).padStart(w, '0');
const dayKey = (ms) => {
  const d = new Date(ms);
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1, 2)}-${pad(d.getDate(), 2)}`;
};

const server = await serveDist();
const app = await openApp({ server, time: new Date('2026-03-07T08:00:00') });
const { page } = app;
const cdp = await page.context().newCDPSession(page);
// The module's memory is found as it is instantiated.
await page.addInitScript(() => {
  const instantiate = WebAssembly.instantiate;
  window.quillbyMemories = [];
  WebAssembly.instantiate = async function (...args) {
    const result = await instantiate.apply(this, args);
    const instance = result.instance ?? result;
    for (const value of Object.values(instance.exports)) {
      if (value instanceof WebAssembly.Memory) window.quillbyMemories.push(value);
    }
    return result;
  };
});
await page.reload();
await page.locator('.crt-screen').waitFor();

// The model: the counters and the care record's log and treats.
const model = { streak: 0, best: 0, totalSessions: 0, log: {}, treats: 0 };
let now = await page.evaluate(() => Date.now());

async function wait(ms) {
  await page.clock.fastForward(ms);
  now += ms;
}
const press = (key) => page.keyboard.press(key);

async function memory() {
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  const wasm = await page.evaluate(() => window.quillbyMemories.reduce((n, m) => n + m.buffer.byteLength, 0));
  return { js: usedSize, wasm };
}

async function check(when) {
  const stats = JSON.parse(await screen.stored(page, 'quillby-stats'));
  assert.deepEqual(stats, { streak: model.streak, best: model.best, totalSessions: model.totalSessions }, when);
  const care = JSON.parse(await screen.stored(page, 'quillby-care'));
  assert.deepEqual(care.sessionLog, model.log, when);
  assert.equal(care.treats, model.treats, when);
  checks += 1;
}

let checks = 0;
let reloads = 0;
let abandons = 0;
let pauses = 0;
const samples = [];
const started = Date.now();

async function switchTabs() {
  if (chance(0.3)) await press(String(between(1, 3)));
}

for (let cycle = 1; cycle <= cycles; cycle++) {
  await switchTabs();
  await press(' ');
  let left = 1500;
  // Some focuses are paused once or twice along the way.
  // At least two seconds stay, so that an abandon or a reload below still
  // falls inside the focus.
  while (chance(0.3) && left > 2) {
    const run = between(1, left - 2);
    await wait(run * 1000);
    left -= run;
    await press(' ');
    pauses += 1;
    await wait(between(1, 600) * 1000);
    await switchTabs();
    await press(' ');
  }
  if (chance(0.1)) {
    // Abandoned after at least one second.
    await wait(between(1, left - 1) * 1000);
    await press('r');
    model.streak = 0;
    abandons += 1;
  } else if (chance(0.02)) {
    // Reloaded mid-focus: nothing counts and the streak stays.
    await wait(between(1, left - 1) * 1000);
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    reloads += 1;
  } else {
    await wait(left * 1000);
    model.streak += 1;
    model.best = Math.max(model.best, model.streak);
    model.totalSessions += 1;
    const day = dayKey(now);
    model.log[day] = (model.log[day] ?? 0) + 1;
    model.treats += 1;
    const breakSeconds = model.streak % 4 === 0 ? 900 : 300;
    await switchTabs();
    if (chance(0.1)) {
      await wait(between(1, breakSeconds - 1) * 1000);
      await press('r');
    } else {
      await wait(breakSeconds * 1000 + between(0, 3600) * 1000);
    }
  }
  if (cycle % checkEvery === 0) await check(`after cycle ${cycle}`);
  if (cycle % reloadEvery === 0) {
    samples.push({ cycle, ...(await memory()) });
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    reloads += 1;
  }
}
await check('at the end');
const last = await memory();
assert.deepEqual(app.errors, []);
await app.close();
await server.close();

const seconds = (Date.now() - started) / 1000;
console.log(`soak: ${cycles} cycles in ${seconds.toFixed(0)} s of real time, ${((now - Date.parse('2026-03-07T08:00:00')) / 86400000).toFixed(0)} virtual days`);
console.log(`  ${model.totalSessions} focuses completed, ${abandons} abandoned, ${pauses} pauses, ${reloads} reloads`);
console.log(`  stored counters matched the model at ${checks} checks: streak ${model.streak}, best ${model.best}, total ${model.totalSessions}, treats ${model.treats}, ${Object.keys(model.log).length} days logged`);
console.log('  memory after garbage collection, just before each reload (JS heap, wasm memory):');
for (const s of samples) console.log(`    cycle ${s.cycle}: ${(s.js / 1024).toFixed(0)} KiB, ${(s.wasm / 1024).toFixed(0)} KiB`);
if (samples.length > 1) {
  const first = samples[0];
  const end = samples[samples.length - 1];
  console.log(`  growth from the first to the last sample: JS heap ${(end.js / first.js).toFixed(2)}x, wasm memory ${(end.wasm / first.wasm).toFixed(2)}x`);
  // Each sample covers the same kind of work on a fresh page; the heap of
  // the last must not have grown past the first by more than noise.
  assert.ok(end.wasm <= first.wasm * 1.5, 'wasm memory stays flat');
  assert.ok(end.js <= first.js * 1.5, 'JS heap stays flat');
}
console.log(`  final page: JS heap ${(last.js / 1024).toFixed(0)} KiB, wasm memory ${(last.wasm / 1024).toFixed(0)} KiB`);
