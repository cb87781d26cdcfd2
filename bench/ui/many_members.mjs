// Load and focus-completion times of the UI with a care record carrying many
// extra members, against one carrying none. Reading and writing are meant to
// take time in proportion to the record, so the ratios should follow the
// member counts, not their squares.
import { performance } from 'node:perf_hooks';
import { serveDist, openApp, minutes } from '../../tests/browser/harness.mjs';

const server = await serveDist();
const app = await openApp({ server });
const { page } = app;

async function measure(members) {
  await page.evaluate((n) => {
    const record = { treats: 2, lastEvaluatedDate: '2026-03-07' };
    for (let i = 0; i < n; i++) record['m' + i] = i;
    localStorage.setItem('quillby-care', JSON.stringify(record));
    localStorage.setItem('quillby-stats', '{"streak":0,"best":0,"totalSessions":0}');
  }, members);
  const loadStart = performance.now();
  await page.reload();
  await page.locator('.crt-screen').waitFor();
  const load = performance.now() - loadStart;
  await page.keyboard.press(' ');
  await page.clock.fastForward(minutes(25) - 1000);
  const completeStart = performance.now();
  await page.clock.fastForward(1000);
  const complete = performance.now() - completeStart;
  const treats = await page.evaluate(() => JSON.parse(localStorage.getItem('quillby-care')).treats);
  if (treats !== 3) throw new Error(`the focus was not recorded (${treats} treats)`);
  await page.keyboard.press('r');
  return { load, complete };
}

const rows = [];
for (const members of [0, 40000, 100000]) {
  // The median of three runs of each.
  const runs = [];
  for (let i = 0; i < 3; i++) runs.push(await measure(members));
  const median = (key) => runs.map((r) => r[key]).sort((a, b) => a - b)[1];
  rows.push({ members, load: median('load'), complete: median('complete') });
}
await app.close();
await server.close();

const [base] = rows;
console.log('care record with extra members   load (ms)   ratio   focus completion (ms)   ratio');
for (const r of rows) {
  console.log(
    `${String(r.members).padStart(31)} ${r.load.toFixed(0).padStart(11)} ${(r.load / base.load).toFixed(1).padStart(7)}` +
      ` ${r.complete.toFixed(0).padStart(23)} ${(r.complete / base.complete).toFixed(1).padStart(7)}`,
  );
}
