// CPU time of the running program in each state a user leaves it in, beside
// three yardstick pages in a bare WebKitGTK viewer painting the same way
// (no GPU compositing), all under one private Xvfb with openbox.
//   node bench/shell/cpu.mjs
// QUILLBY_BENCH_SECONDS shortens each measured span (default 30).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from '../../tests/window/window_harness.mjs';
import { oneGlidePage, replicaPage, textOnlyPage } from './yardsticks.mjs';

const spanMs = Number(process.env.QUILLBY_BENCH_SECONDS ?? 30) * 1000;
const settleMs = 3000;
const viewer = join(h.binDir, 'bench', 'shell', 'quillby-bare-window');
const ticksPerSecond = 100; // USER_HZ on Linux

// utime + stime of one process, in clock ticks.
function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return 0;
  }
}

function processTree(pid) {
  const pids = [];
  const queue = [pid];
  while (queue.length) {
    const next = queue.shift();
    if (!h.isRunning(next)) continue;
    pids.push(next);
    queue.push(...h.childrenOf(next).filter((c) => c.state !== 'Z').map((c) => c.pid));
  }
  return pids;
}

function hasWebProcess(rootPid) {
  return processTree(rootPid).some((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces');
    } catch {
      return false;
    }
  });
}

// Share of one core used by the program and its WebKit processes over one span.
async function measure(rootPid) {
  await delay(settleMs);
  const pids = processTree(rootPid);
  const before = pids.map(cpuTicks);
  const start = process.hrtime.bigint();
  await delay(spanMs);
  const after = pids.map(cpuTicks);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const ticks = after.reduce((sum, t, i) => sum + t - before[i], 0);
  return (100 * ticks) / ticksPerSecond / seconds;
}

function xdotool(env, ...args) {
  return h.run('xdotool', args, env);
}

async function startViewer(env, args) {
  const child = spawn(viewer, ['--software', ...args], { env, stdio: 'ignore' });
  await h.windowNamed(env, 'Bare');
  return child;
}

// Runs the automation build and leaves it in each state in turn.
async function measureApp(display, { reducedMotion = false } = {}) {
  const home = h.makeHome();
  if (reducedMotion) {
    const gtk = join(home.env.XDG_CONFIG_HOME, 'gtk-3.0');
    mkdirSync(gtk, { recursive: true });
    writeFileSync(join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  }
  const env = h.appEnv(display, home);
  const driver = await h.Driver.start(env);
  const figures = {};
  let capture = null;
  try {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const [pid] = driver.browserPids();
    const click = (css, index = 0) => session.script(`document.querySelectorAll(${JSON.stringify(css)})[${index}].click();`);
    const phase = () => session.script("return document.querySelector('.phase-label')?.dataset.phase ?? null;");
    const report = (name, value) => {
      figures[name] = value;
      process.stderr.write(`  ${name}: ${value.toFixed(2)} %\n`);
    };

    if (!reducedMotion) report('ready', await measure(pid));
    await click('.controls .btn');
    await h.waitFor('a focus', async () => (await phase()) === 'focus');
    if (reducedMotion) {
      report('focus, timer tab, reduced motion', await measure(pid));
      return { figures };
    }
    report('focus, timer tab', await measure(pid));
    capture = await session.script(
      `return {
        root: document.getElementById('root').innerHTML,
        clock: document.querySelector('.timer-display').textContent,
        css: [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules].map((rule) => rule.cssText)).join('\\n'),
      };`,
    );

    await click('.tab-btn', 1);
    report('focus, room tab', await measure(pid));
    await click('.tab-btn', 0);

    const appWindow = await h.windowNamed(env, 'Quillby');
    await xdotool(env, 'windowminimize', appWindow);
    report('focus, minimised', await measure(pid));
    await xdotool(env, 'windowactivate', '--sync', appWindow);

    const cover = await startViewer(env, []);
    const coverWindow = await h.windowNamed(env, 'Bare');
    await xdotool(env, 'windowsize', coverWindow, '100%', '100%');
    await xdotool(env, 'windowmove', coverWindow, 0, 0);
    await xdotool(env, 'windowactivate', '--sync', coverWindow);
    report('focus, covered', await measure(pid));
    await h.stopProcess(cover);
    await xdotool(env, 'windowactivate', '--sync', appWindow);

    // The countdown's one-second timer runs a thousand times faster until the
    // focus ends, then a paused and resumed break gets one of normal pace
    // again. The cat's timers keep their own periods.
    await session.script(`
      const original = window.setInterval.bind(window);
      window.quillbyBenchFast = true;
      window.setInterval = (run, ms) => original(run, window.quillbyBenchFast && ms === 1000 ? 1 : ms);`);
    await click('.controls .btn');
    await click('.controls .btn');
    await h.waitFor('a break', async () => (await phase()) === 'break', { timeoutMs: 120000, intervalMs: 250 });
    await session.script('window.quillbyBenchFast = false;');
    const running = () => session.script("return document.querySelector('.controls .btn').textContent === 'PAUSE';");
    if (await running()) await click('.controls .btn');
    await click('.controls .btn');
    await h.waitFor('a running break', running);
    report('break, cat asleep', await measure(pid));
    await session.delete();
  } finally {
    await driver.stop();
    await delay(500);
    home.remove();
  }
  return { figures, capture };
}

async function measurePage(display, file) {
  const home = h.makeHome();
  const child = spawn(viewer, ['--software', '--page', file], { env: h.appEnv(display, home), stdio: 'ignore' });
  try {
    await h.windowNamed(h.appEnv(display, home), 'Bare');
    // On a busy machine the web process can start well after the window shows.
    await h.waitFor('the viewer\'s web process', () => hasWebProcess(child.pid), { timeoutMs: 60000 });
    return await measure(child.pid);
  } finally {
    await h.stopProcess(child);
    await delay(500);
    home.remove();
  }
}

// The program's stylesheet as its page read it, with the font taken from dist/.
function styleSheet(css) {
  return css.replaceAll('url("/assets/', `url("file://${join(h.distDir, 'assets')}/`);
}

async function main() {
  for (const file of [h.automationBinary, viewer]) {
    if (!existsSync(file)) {
      console.error(`missing ${file}; build with "cmake --build --preset native" first`);
      process.exit(1);
    }
  }
  const pages = mkdtempSync(join(tmpdir(), 'quillby-yardsticks-'));
  const display = await h.startDisplay();
  const results = {};
  try {
    process.stderr.write(`CPU, ${spanMs / 1000} s per state\nquillby:\n`);
    const app = await measureApp(display);
    Object.assign(results, app.figures);
    process.stderr.write('quillby, animations turned off in GTK:\n');
    Object.assign(results, (await measureApp(display, { reducedMotion: true })).figures);

    const yardsticks = {
      'text-only page': textOnlyPage(),
      'one-glide page': oneGlidePage(),
      'replica of the page': replicaPage(app.capture.root, styleSheet(app.capture.css), app.capture.clock),
    };
    process.stderr.write('yardsticks:\n');
    for (const [name, html] of Object.entries(yardsticks)) {
      const file = join(pages, `${name.split(' ')[0]}.html`);
      writeFileSync(file, html);
      results[name] = await measurePage(display, file);
      process.stderr.write(`  ${name}: ${results[name].toFixed(2)} %\n`);
    }
  } finally {
    await display.stop();
    rmSync(pages, { recursive: true, force: true });
  }

  console.log(`\nCPU of the program and its WebKit processes, share of one core over ${spanMs / 1000} s`);
  console.log('(Xvfb + openbox, no GPU compositing; utime + stime from /proc)');
  for (const [name, value] of Object.entries(results)) console.log(`  ${name.padEnd(36)} ${value.toFixed(2)} %`);
  const ratio = (a, b) => (results[a] / results[b]).toFixed(2);
  console.log('Ratios');
  console.log(`  focus, timer tab / one-glide page          ${ratio('focus, timer tab', 'one-glide page')}`);
  console.log(`  replica / one-glide page                   ${ratio('replica of the page', 'one-glide page')}`);
  console.log(`  focus, timer tab / replica                 ${ratio('focus, timer tab', 'replica of the page')}`);
  console.log(`  focus, minimised / text-only page          ${ratio('focus, minimised', 'text-only page')}`);
  console.log(`  focus, covered / text-only page            ${ratio('focus, covered', 'text-only page')}`);
}

await main();
