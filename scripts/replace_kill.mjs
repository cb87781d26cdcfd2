// Kills the page's process or the whole program at a random moment after
// REPLACE of a large import, starts the program again and counts what the
// start shows: every old entry, every new one, or a mix. Run from the repo
// root after `make native`: node scripts/replace_kill.mjs [rounds per target]
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from '../tests/window/window_harness.mjs';

const rounds = Number(process.argv[2] ?? 20);
const keys = ['quillby-stats', 'quillby-care', 'quillby-breed'];
const oldEntries = {
  'quillby-stats': JSON.stringify({ streak: 3, best: 9, totalSessions: 58 }),
  'quillby-care': JSON.stringify({ dailyGoal: 3, sessionLog: {}, treats: 2, happiness: 61.5, health: 77.25 }),
  'quillby-breed': 'tabby',
};
const newEntries = {
  'quillby-stats': JSON.stringify({ streak: 0, best: 40, totalSessions: 4000 }),
  'quillby-care': JSON.stringify({ dailyGoal: 5, treats: 1, happiness: 50, health: 50, pad: 'p'.repeat(2_000_000) }),
  'quillby-breed': 'ginger',
};
const document = JSON.stringify({ format: 'quillby-records', version: 1, exportedAt: '', entries: newEntries });

const display = await h.startDisplay();
const home = h.makeHome();
const importPath = join(home.root, 'to-import.json');
writeFileSync(importPath, document);
const driver = await h.Driver.start(h.appEnv(display, home));
const counts = {};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function start() {
  const session = await driver.newSession(h.automationBinary);
  await session.waitForUi();
  return session;
}
async function end(session) {
  const pids = driver.browserPids();
  await session.delete().catch(() => {});
  for (const pid of pids) {
    try { process.kill(pid, 'SIGKILL'); } catch {}
  }
  await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)), { timeoutMs: 30000 });
}
const read = (session) =>
  session.script('return arguments[0].map((k) => localStorage.getItem(k));', [[...keys, 'quillby-replacing']]);

// Each entry as old or new by what it means: the app writes back what it
// read in its own form.
function sides(texts) {
  const total = JSON.parse(texts[0] ?? '{}').totalSessions;
  const pad = JSON.parse(texts[1] ?? '{}').pad;
  return [
    total === 58 ? 'old' : total === 4000 ? 'new' : `?${total}`,
    pad === undefined ? 'old' : pad.length === 2_000_000 ? 'new' : '?',
    texts[2] === 'tabby' ? 'old' : texts[2] === 'ginger' ? 'new' : `?${texts[2]}`,
  ];
}

function classify(texts) {
  const s = sides(texts);
  if (s.every((x) => x === 'old')) return 'all old';
  if (s.every((x) => x === 'new')) return 'all new';
  return `mixed (${s.join(' ')})`;
}

for (const target of ['web process', 'program']) {
  for (let round = 0; round < rounds; round++) {
    const session = await start();
    await session.script(
      'window.__leaving = true; localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v); location.reload();',
      [oldEntries]);
    await h.waitFor('the page again', () =>
      session.script("return !window.__leaving && document.querySelectorAll('#root .crt-screen').length === 1;"));
    await session.pressKey('3');
    await h.waitFor('HISTORY', () => session.script("return document.querySelector('.records') !== null;"));
    await session.click(await session.find('button[aria-label="import records"]'));
    const input = await session.find('#quillby-file-input');
    await session.command('POST', `/element/${input}/value`, { text: importPath });
    await h.waitFor('the preview', () => session.script("return document.querySelector('.records-preview') !== null;"),
      { timeoutMs: 30000 });
    const replace = await session.find('button[aria-label="replace records with the file\'s"]');
    const [program] = driver.browserPids();
    const web = h.childrenOf(program).find((c) => c.comm.startsWith('WebKitWebProces'))?.pid;
    const wait = Math.random() * 1500;
    // The click returns once the page has handled it.
    session.click(replace).catch(() => {});
    await sleep(wait);
    process.kill(target === 'program' ? program : web, 'SIGKILL');
    await sleep(1500);
    await end(session);
    const next = await start();
    const texts = await read(next);
    const outcome = classify(texts);
    await end(next);
    const key = `${target}: ${outcome}`;
    counts[key] = (counts[key] ?? 0) + 1;
    console.log(`${target} round ${round + 1} killed ${Math.round(wait)} ms after REPLACE: ${outcome}` +
      (texts[3] ? ` (journal ${texts[3].length} chars left)` : ''));
  }
}
console.log(JSON.stringify(counts, null, 1));
await driver.stop();
await display.stop();
home.remove();
