// CPU time of the running program in each state a user leaves it in, beside
// three yardstick pages in a bare WebKitGTK viewer painting the same way
// (no GPU compositing), all under one private Xvfb with openbox; with the
// redraws that reached the page each second in each state, the CPU each
// redraw costs, and each state's ratio to the floor: the page that changes
// one text a second, so that one of its updates is the yardstick for one
// redraw.
//   node bench/shell/cpu.mjs
// QUILLBY_BENCH_SECONDS shortens each measured span (default 30), and
// QUILLBY_BENCH_ROUNDS repeats the whole run (default 1): the machines are
// shared, and WebKit's JIT still compiles hot code a minute into a focus, so
// a single span can be off by a point. Each ratio is taken within a round.
// QUILLBY_BENCH_GLASS=page,shell,none measures the program once for each way
// of drawing the screen's glass (test builds only: by the page, by the shell
// over the view, or not at all), in turn within each round and in the other
// order in the next, beside the floor page alone.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { dbusNames } from '../../tests/window/dbus_names.mjs';
import * as h from '../../tests/window/window_harness.mjs';
import { cpuOverSpan, processTree } from './process_cpu.mjs';
import { oneGlidePage, replicaPage, textOnlyPage } from './yardsticks.mjs';

const spanMs = Number(process.env.QUILLBY_BENCH_SECONDS ?? 30) * 1000;
const rounds = Math.max(1, Number(process.env.QUILLBY_BENCH_ROUNDS ?? 1));
const glassVariants = (process.env.QUILLBY_BENCH_GLASS ?? '').split(',').filter(Boolean);
const settleMs = 3000;
// How long a page runs, and then a focus, before either is measured: see
// measureApp. QUILLBY_BENCH_WARMUP_SECONDS changes it.
const warmUpMs = Number(process.env.QUILLBY_BENCH_WARMUP_SECONDS ?? 60) * 1000;
const viewer = join(h.binDir, 'bench', 'shell', 'quillby-bare-window');

function hasWebProcess(rootPid) {
  return processTree(rootPid).some((pid) => processName(pid).startsWith('WebKitWebProces'));
}

// Share of one core used by the program and its WebKit processes over one
// span, and, given the page's session, the redraws that reached the page in
// it, a second (each is one batch of DOM operations, and one rendering update
// of the web view).
async function measure(rootPid, session = null) {
  await delay(settleMs);
  const pids = processTree(rootPid);
  if (session) {
    await session.script(`window.quillbyRedraws = 0;
      globalThis.quillbyTrace = () => { window.quillbyRedraws++; };`);
  }
  const { seconds, shares, total } = await cpuOverSpan(pids, spanMs);
  const redraws = session ? (await session.script('return window.quillbyRedraws;')) / seconds : null;
  // Where the time went, by process name: the program, its web process and
  // its network process.
  const byProcess = {};
  pids.forEach((pid, i) => {
    const name = processName(pid);
    byProcess[name] = (byProcess[name] ?? 0) + shares[i];
  });
  return { cpu: total, redraws, byProcess };
}

function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return String(pid);
  }
}

function xdotool(env, ...args) {
  return h.run('xdotool', args, env);
}

async function startViewer(env, args) {
  const child = spawn(viewer, ['--software', ...args], { env, stdio: 'ignore' });
  await h.windowNamed(env, 'Bare', { pid: child.pid });
  return child;
}

// A private session bus with a mock StatusNotifierWatcher, so that the
// program shows its status icon and sends the dock its progress.
async function startStatusHost() {
  const bus = await h.startBus();
  const { address, env } = bus;
  const template = join(h.repoRoot, 'tests', 'window', 'status_notifier_watcher.py');
  const watcher = spawn('/usr/bin/python3', ['-m', 'dbusmock', '--session', '--template', template], { env, stdio: 'ignore' });
  await h.waitFor('the mock watcher', () => h.busHasOwner(env, dbusNames.kWatcher));
  let listener = null;
  return {
    address,
    // A host that listens to everything the item and the dock entry say, as
    // a panel showing the label does: every signal the program emits is then
    // delivered, not only sent.
    async listen(pid) {
      const item = `${dbusNames.kItemNamePrefix}${pid}-1`;
      await h.waitFor('the status item', () => h.busHasOwner(env, item));
      listener = spawn('gdbus', ['monitor', '--session', '--dest', item], { env, stdio: ['ignore', 'pipe', 'ignore'] });
      listener.heard = 0;
      listener.stdout.on('data', (chunk) => {
        listener.heard += String(chunk).split('\n').filter((line) => line.includes(': ')).length;
      });
      return listener;
    },
    async stop() {
      if (listener) await h.stopProcess(listener);
      await h.stopProcess(watcher);
      await bus.stop();
    },
  };
}

// Runs the automation build and leaves it in each state in turn.
async function measureApp(display, { reducedMotion = false, statusIcon = false, glass = null } = {}) {
  const home = h.makeHome();
  if (reducedMotion) {
    const gtk = join(home.env.XDG_CONFIG_HOME, 'gtk-3.0');
    mkdirSync(gtk, { recursive: true });
    writeFileSync(join(gtk, 'settings.ini'), '[Settings]\ngtk-enable-animations=0\n');
  }
  const env = h.appEnv(display, home);
  if (glass) env.QUILLBY_SCREEN_GLASS = glass;
  const statusHost = statusIcon ? await startStatusHost() : null;
  if (statusHost) env.DBUS_SESSION_BUS_ADDRESS = statusHost.address;
  const driver = await h.Driver.start(env);
  const figures = {};
  const redraws = {};
  const processes = {};
  let capture = null;
  try {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const [pid] = driver.browserPids();
    const click = (css, index = 0) => session.script(`document.querySelectorAll(${JSON.stringify(css)})[${index}].click();`);
    const phase = () => session.script("return document.querySelector('.phase-label')?.dataset.phase ?? null;");
    const report = (name, { cpu, redraws: perSecond, byProcess }) => {
      figures[name] = cpu;
      redraws[name] = perSecond;
      processes[name] = byProcess;
      const split = Object.entries(byProcess).map(([p, v]) => `${p} ${v.toFixed(2)}`).join(', ');
      process.stderr.write(`  ${name}: ${cpu.toFixed(2)} %, ${perSecond.toFixed(1)} redraws/s (${split})\n`);
    };

    // A page just started spends its first minute or so in a state tiering
    // its hot WebAssembly up (B3 on JavaScriptCore's "Wasm Worklist Helper
    // Thread"), several times what a redraw costs. The window stays open for
    // hours and a focus runs for 25 minutes, so each is measured once that
    // is done.
    if (!reducedMotion && !statusIcon) {
      await delay(warmUpMs);
      report('ready', await measure(pid, session));
    }
    await click('.controls .btn');
    await h.waitFor('a focus', async () => (await phase()) === 'focus');
    await delay(warmUpMs);
    if (reducedMotion) {
      report('focus, timer tab, reduced motion', await measure(pid, session));
      return { figures, redraws, processes };
    }
    if (statusIcon) {
      const appWindow = await h.windowNamed(env, 'Quillby', { pid });
      await xdotool(env, 'windowminimize', '--sync', appWindow);
      await h.waitFor('the page to be hidden', async () => (await session.script('return document.visibilityState;')) === 'hidden');
      report('focus, minimised, status icon', await measure(pid, session));
      const listener = await statusHost.listen(pid);
      const heardBefore = listener.heard;
      report('focus, minimised, icon, watcher listening', await measure(pid, session));
      process.stderr.write(`    the listener heard ${listener.heard - heardBefore} signals\n`);
      return { figures, redraws, processes };
    }
    report('focus, timer tab', await measure(pid, session));
    capture = await session.script(
      `return {
        root: document.getElementById('root').innerHTML,
        clock: document.querySelector('.timer-display').textContent,
        css: [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules].map((rule) => rule.cssText)).join('\\n'),
      };`,
    );

    await click('.tab-btn', 1);
    report('focus, room tab', await measure(pid, session));
    await click('.tab-btn', 0);

    // The window manager acts in its own time: each state is measured only
    // once the page has seen it.
    const visibility = (state) =>
      h.waitFor(`the page to be ${state}`, async () => (await session.script('return document.visibilityState;')) === state);
    const appWindow = await h.windowNamed(env, 'Quillby', { pid });
    await xdotool(env, 'windowminimize', '--sync', appWindow);
    await visibility('hidden');
    report('focus, minimised', await measure(pid, session));
    await xdotool(env, 'windowactivate', '--sync', appWindow);
    await visibility('visible');

    const cover = await startViewer(env, []);
    const coverWindow = await h.windowNamed(env, 'Bare', { pid: cover.pid });
    await xdotool(env, 'windowsize', coverWindow, '100%', '100%');
    await xdotool(env, 'windowmove', coverWindow, 0, 0);
    await xdotool(env, 'windowactivate', '--sync', coverWindow);
    await visibility('hidden');
    report('focus, covered', await measure(pid, session));
    await h.stopProcess(cover);
    await xdotool(env, 'windowactivate', '--sync', appWindow);
    await visibility('visible');

    // The countdown's one-second timer runs a thousand times faster until
    // two seconds before the focus ends, then at its own pace again, so that
    // the break is never hurried through; a paused and resumed break then
    // gets a timer of normal period. The cat's timers keep their own periods.
    const [minutes, seconds] = String(await session.script("return document.querySelector('.timer-display').textContent;")).split(':').map(Number);
    await session.script(`
      const original = window.setInterval.bind(window);
      let hurried = ${minutes * 60 + seconds - 2};
      window.setInterval = (run, ms) => {
        if (ms !== 1000 || hurried <= 0) return original(run, ms);
        let last = 0;
        return original(() => {
          if (hurried > 0) {
            hurried--;
            run();
          } else if (performance.now() - last >= 1000) {
            last = performance.now();
            run();
          }
        }, 1);
      };`);
    await click('.controls .btn');
    await click('.controls .btn');
    // On the HISTORY tab the hurried seconds draw only the tab's own text,
    // so that a loaded machine gets through them.
    await click('.tab-btn', 2);
    await h.waitFor('a break', async () => {
      await click('.tab-btn', 0);
      const p = await phase();
      if (p !== 'break') await click('.tab-btn', 2);
      return p === 'break';
    }, { timeoutMs: 300000, intervalMs: 2000 });
    const running = () => session.script("return document.querySelector('.controls .btn').textContent === 'PAUSE';");
    if (await running()) await click('.controls .btn');
    await click('.controls .btn');
    await h.waitFor('a running break', running);
    report('break, cat asleep', await measure(pid, session));
    await session.delete();
  } finally {
    await driver.stop();
    await statusHost?.stop();
    await delay(500);
    home.remove();
  }
  return { figures, redraws, processes, capture };
}

async function measurePage(display, file) {
  const home = h.makeHome();
  const child = spawn(viewer, ['--software', '--page', file], { env: h.appEnv(display, home), stdio: 'ignore' });
  try {
    await h.windowNamed(h.appEnv(display, home), 'Bare', { pid: child.pid });
    // On a busy machine the web process can start well after the window shows.
    await h.waitFor('the viewer\'s web process', () => hasWebProcess(child.pid), { timeoutMs: 60000 });
    return (await measure(child.pid)).cpu;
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
  const runs = [];
  const redrawRuns = [];
  const processRuns = [];
  await h.withFixtures(async ({ display, cleanup }) => {
    cleanup(() => rmSync(pages, { recursive: true, force: true }));
    for (let round = 1; round <= rounds; round++) {
      const results = {};
      process.stderr.write(`CPU, ${spanMs / 1000} s per state, round ${round} of ${rounds}, load ${loadavg()[0].toFixed(2)}\n`);
      if (glassVariants.length) {
        const order = round % 2 ? glassVariants : [...glassVariants].reverse();
        const redrawsOfRound = {};
        const processesOfRound = {};
        for (const glass of order) {
          const label = (name) => `${name} [glass: ${glass}]`;
          for (const options of [{ glass }, { glass, reducedMotion: true }]) {
            process.stderr.write(`quillby, the glass: ${glass}${options.reducedMotion ? ', animations turned off in GTK' : ''}:\n`);
            const run = await measureApp(display, options);
            for (const [name, value] of Object.entries(run.figures)) results[label(name)] = value;
            for (const [name, value] of Object.entries(run.redraws)) redrawsOfRound[label(name)] = value;
            for (const [name, value] of Object.entries(run.processes)) processesOfRound[label(name)] = value;
          }
        }
        const file = join(pages, 'text.html');
        writeFileSync(file, textOnlyPage());
        results['text-only page'] = await measurePage(display, file);
        process.stderr.write(`  text-only page: ${results['text-only page'].toFixed(2)} %\n`);
        runs.push(results);
        redrawRuns.push(redrawsOfRound);
        processRuns.push(processesOfRound);
        continue;
      }
      process.stderr.write('quillby:\n');
      const app = await measureApp(display);
      Object.assign(results, app.figures);
      process.stderr.write('quillby, animations turned off in GTK:\n');
      const reduced = await measureApp(display, { reducedMotion: true });
      Object.assign(results, reduced.figures);
      process.stderr.write('quillby with its status icon shown (a private bus with a StatusNotifierWatcher):\n');
      const status = await measureApp(display, { statusIcon: true });
      Object.assign(results, status.figures);
      redrawRuns.push({ ...app.redraws, ...reduced.redraws, ...status.redraws });
      processRuns.push({ ...app.processes, ...reduced.processes, ...status.processes });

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
      runs.push(results);
    }
  });

  const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  };
  const row = (values, digits, unit) => {
    const each = values.length > 1 ? `  (${values.map((v) => v.toFixed(digits)).join(', ')})` : '';
    return `${median(values).toFixed(digits)}${unit}${each}`;
  };
  const perRound = rounds > 1 ? `, median of ${rounds} rounds` : '';
  console.log(`\nCPU of the program and its WebKit processes, share of one core over ${spanMs / 1000} s${perRound}`);
  console.log('(Xvfb + openbox, no GPU compositing; utime + stime from /proc)');
  for (const name of Object.keys(runs[0])) {
    console.log(`  ${name.padEnd(44)} ${row(runs.map((r) => r[name]), 2, ' %')}`);
  }
  console.log('Redraws reaching the page, a second');
  for (const name of Object.keys(redrawRuns[0])) {
    console.log(`  ${name.padEnd(44)} ${row(redrawRuns.map((r) => r[name]), 1, '')}`);
  }
  // The floor is a page that changes one text a second, as the clock does:
  // its CPU a second is the CPU of one of its updates.
  const floorPerUpdate = (r) => (r['text-only page'] / 100) * 1000;
  const perRedraw = (r, d, state) => (d[state] > 0 ? ((r[state] / 100) * 1000) / d[state] : NaN);
  console.log('CPU per redraw, ms (the floor page: its CPU per update), and its ratio to the floor\'s');
  console.log(`  ${'text-only page (the floor)'.padEnd(44)} ${row(runs.map(floorPerUpdate), 2, ' ms')}`);
  for (const name of Object.keys(redrawRuns[0])) {
    const ms = runs.map((r, i) => perRedraw(r, redrawRuns[i], name));
    const ratios = runs.map((r, i) => perRedraw(r, redrawRuns[i], name) / floorPerUpdate(r));
    console.log(`  ${name.padEnd(44)} ${row(ms, 2, ' ms')}   x ${row(ratios, 2, '')}`);
  }
  console.log('Where the time went, by process, share of one core (the last round)');
  const lastProcesses = processRuns.at(-1);
  for (const [name, split] of Object.entries(lastProcesses)) {
    const parts = Object.entries(split).map(([p, v]) => `${p} ${v.toFixed(2)}`).join(', ');
    console.log(`  ${name.padEnd(44)} ${parts}`);
  }
  const ratio = (label, a, b) => console.log(`  ${label.padEnd(44)} ${row(runs.map((r) => r[a] / r[b]), 2, '')}`);
  console.log('Ratios to the floor (text-only page), with the goal of each');
  const states = [
    ['ready', 1.3],
    ['focus, timer tab', 5],
    ['focus, room tab', null],
    ['break, cat asleep', 3],
    ['focus, timer tab, reduced motion', 1.5],
    ['focus, minimised', null],
    ['focus, covered', 1.3],
    ['focus, minimised, status icon', null],
    ['focus, minimised, icon, watcher listening', 1.3],
  ];
  const variantStates = glassVariants.length
    ? glassVariants.flatMap((glass) => states.map(([state, goal]) => [`${state} [glass: ${glass}]`, goal]))
    : states;
  for (const [state, goal] of variantStates) {
    if (!(state in runs[0])) continue;
    const values = runs.map((r) => r[state] / r['text-only page']);
    const mark = goal === null ? '' : `   goal <= ${goal}: ${median(values) <= goal ? 'met' : 'NOT met'}`;
    console.log(`  ${state.padEnd(44)} ${row(values, 2, '')}${mark}`);
  }
  if (glassVariants.length) {
    console.log(`Load average at the end: ${loadavg().map((l) => l.toFixed(2)).join(' ')} (1, 5, 15 min)`);
    return;
  }
  console.log('Other ratios');
  ratio('focus, timer tab / one-glide page', 'focus, timer tab', 'one-glide page');
  ratio('replica / one-glide page', 'replica of the page', 'one-glide page');
  ratio('focus, timer tab / replica', 'focus, timer tab', 'replica of the page');
  console.log(`Load average at the end: ${loadavg().map((l) => l.toFixed(2)).join(' ')} (1, 5, 15 min)`);
}

await main();
