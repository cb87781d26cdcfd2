// CPU time of a hunting focus and of a sleeping break under a headless
// Wayland compositor (Weston with its pixman renderer), beside the floor
// page (one text changing each second) in the bare viewer, in one run.
//   node bench/shell/wayland.mjs
// QUILLBY_BENCH_GLASS=page,shell,none measures the program once for each way
// of drawing the screen's glass (test builds only); QUILLBY_BENCH_SECONDS and
// QUILLBY_BENCH_WARMUP_SECONDS as for cpu.mjs.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from '../../tests/window/window_harness.mjs';
import { cpuOverSpan, processTree } from './process_cpu.mjs';
import { textOnlyPage } from './yardsticks.mjs';

const spanMs = Number(process.env.QUILLBY_BENCH_SECONDS ?? 25) * 1000;
const warmUpMs = Number(process.env.QUILLBY_BENCH_WARMUP_SECONDS ?? 60) * 1000;
const variants = (process.env.QUILLBY_BENCH_GLASS ?? 'page').split(',').filter(Boolean);
const viewer = join(h.binDir, 'bench', 'shell', 'quillby-bare-window');

async function measure(rootPid) {
  await delay(3000);
  return (await cpuOverSpan(processTree(rootPid), spanMs)).total;
}

async function startWeston(runtime) {
  const env = { ...process.env, XDG_RUNTIME_DIR: runtime };
  const weston = spawn('weston', ['--backend=headless-backend.so', '--use-pixman', '--socket=quillby-bench',
    '--width=1280', '--height=1024', '--idle-time=0'], { env, stdio: 'ignore' });
  await h.waitFor('weston', () => {
    try {
      readFileSync(join(runtime, 'quillby-bench.lock'));
      return true;
    } catch {
      return false;
    }
  });
  return weston;
}

function waylandEnv(runtime, home) {
  const env = { ...process.env, ...home.env, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: 'quillby-bench',
    GDK_BACKEND: 'wayland', NO_AT_BRIDGE: '1', DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.root, 'no-bus')}`,
    GST_PLUGIN_FEATURE_RANK: 'openalsink:NONE,jackaudiosink:NONE,oss4sink:NONE,osssink:NONE' };
  delete env.DISPLAY;
  return env;
}

async function measureApp(runtime, glass) {
  const home = h.makeHome();
  const env = { ...waylandEnv(runtime, home), QUILLBY_SCREEN_GLASS: glass };
  const driver = await h.Driver.start(env);
  const figures = {};
  try {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const [pid] = driver.browserPids();
    await session.script("document.querySelector('.controls .btn').click();");
    await delay(warmUpMs);
    figures.hunting = await measure(pid);
    // The countdown hurried to two seconds before the break, as cpu.mjs does.
    await session.script(`
      const original = window.setInterval.bind(window);
      const [m, s] = document.querySelector('.timer-display').textContent.split(':').map(Number);
      let hurried = m * 60 + s - 2;
      window.setInterval = (run, ms) => {
        if (ms !== 1000 || hurried <= 0) return original(run, ms);
        let last = 0;
        return original(() => {
          if (hurried > 0) { hurried--; run(); } else if (performance.now() - last >= 1000) { last = performance.now(); run(); }
        }, 1);
      };
      document.querySelector('.controls .btn').click();
      document.querySelector('.controls .btn').click();`);
    await h.waitFor('a break', () => session.script("return document.querySelector('.phase-label')?.dataset.phase === 'break';"),
      { timeoutMs: 300000, intervalMs: 2000 });
    await delay(5000);
    figures.asleep = await measure(pid);
    await session.delete();
  } finally {
    await driver.stop();
    await delay(500);
    home.remove();
  }
  return figures;
}

async function measureFloor(runtime, file) {
  const home = h.makeHome();
  const child = spawn(viewer, ['--software', '--page', file], { env: waylandEnv(runtime, home), stdio: 'ignore' });
  try {
    await delay(warmUpMs / 4);
    return await measure(child.pid);
  } finally {
    await h.stopProcess(child);
    home.remove();
  }
}

const runtime = mkdtempSync(join(tmpdir(), 'quillby-wayland-'));
mkdirSync(runtime, { recursive: true, mode: 0o700 });
const weston = await startWeston(runtime);
try {
  const page = join(runtime, 'text.html');
  writeFileSync(page, textOnlyPage());
  process.stderr.write(`Wayland (headless Weston, pixman), ${spanMs / 1000} s spans, load ${loadavg()[0].toFixed(2)}\n`);
  const floor = await measureFloor(runtime, page);
  process.stderr.write(`  floor page: ${floor.toFixed(2)} %\n`);
  for (const glass of variants) {
    const f = await measureApp(runtime, glass);
    console.log(`  glass by ${glass.padEnd(6)} hunting ${f.hunting.toFixed(2)} % (x ${(f.hunting / floor).toFixed(2)}), ` +
      `asleep ${f.asleep.toFixed(2)} % (x ${(f.asleep / floor).toFixed(2)})`);
  }
  console.log(`  floor page ${floor.toFixed(2)} %; load at the end ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} finally {
  await h.stopProcess(weston);
  rmSync(runtime, { recursive: true, force: true });
}
