// Start-up time and memory of the shipped Quillby program beside a bare
// WebKitGTK window showing a static page, both under a private Xvfb with
// openbox. Run from the repository root after the native build:
//   node bench/shell/run.mjs [--runs N]
// QUILLBY_BENCH_EARLIER names a second build of the program to measure in
// the same run, in turn with the others: a change's figures before and after.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from '../../tests/window/window_harness.mjs';

const runsFlag = process.argv.indexOf('--runs');
const runs = runsFlag > 0 ? Number(process.argv[runsFlag + 1]) : 5;
const settleMs = 4000;
const benchDir = join(h.binDir, 'bench', 'shell');
const probe = join(benchDir, 'quillby-paint-probe');
const bare = join(benchDir, 'quillby-bare-window');
const bundleBench = join(benchDir, 'quillby-bundle-bench');

const earlier = process.env.QUILLBY_BENCH_EARLIER;
const programs = [
  { name: 'quillby', title: 'Quillby', command: [h.shippedBinary] },
  ...(earlier ? [{ name: 'quillby, the earlier build', title: 'Quillby', command: [earlier] }] : []),
  { name: 'bare window, WebKitGTK defaults', title: 'Bare', command: [bare] },
  { name: 'bare window, no GPU compositing', title: 'Bare', command: [bare, '--software'] },
];

function pssKb(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// Memory that only this process holds (USS): unlike PSS, it does not move
// with the other WebKit programs that share the libraries' pages.
function ussKb(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
    return field('Private_Clean') + field('Private_Dirty');
  } catch {
    return 0;
  }
}

// The process and every live descendant, with the proportional set size of each.
function processTree(pid) {
  const tree = [];
  const queue = [{ pid, comm: 'shell' }];
  while (queue.length) {
    const next = queue.shift();
    if (!h.isRunning(next.pid)) continue;
    tree.push({ ...next, pssKb: pssKb(next.pid), ussKb: ussKb(next.pid) });
    queue.push(...h.childrenOf(next.pid).filter((c) => c.state !== 'Z'));
  }
  return tree;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function measureOnce(program, display) {
  const home = h.makeHome();
  const env = h.appEnv(display, home);
  const child = spawn(probe, [program.title, '30000', ...program.command], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolveLine, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveLine(text.split('\n')[0]);
    });
    child.once('exit', () => reject(new Error(`the probe ended early for ${program.name}`)));
  });
  const timing = JSON.parse(line);
  await delay(settleMs);
  const tree = processTree(timing.pid);
  process.kill(timing.pid, 'SIGTERM');
  await h.exitOf(child);
  await delay(500);
  home.remove();
  const byRole = (pattern) => tree.filter((p) => pattern.test(p.comm)).reduce((sum, p) => sum + p.pssKb, 0);
  return {
    firstPaintMs: timing.firstPaintMs,
    mappedMs: timing.mappedMs,
    totalKb: tree.reduce((sum, p) => sum + p.pssKb, 0),
    ussKb: tree.reduce((sum, p) => sum + p.ussKb, 0),
    shellKb: tree[0]?.pssKb ?? 0,
    webKb: byRole(/WebKitWebProces/),
    networkKb: byRole(/WebKitNetworkPr/),
    processes: tree.length,
  };
}

const mb = (kb) => (kb / 1024).toFixed(1);

async function main() {
  for (const file of [h.shippedBinary, probe, bare]) {
    if (!existsSync(file)) {
      console.error(`missing ${file}; build it with "make bench"`);
      process.exit(1);
    }
  }
  if (!existsSync(join(h.repoRoot, 'dist', 'index.html'))) {
    console.log('note: no dist/index.html; the figures for quillby are for whatever content its build holds');
  }

  const results = new Map(programs.map((p) => [p.name, []]));
  await h.withFixtures(async ({ display }) => {
    // Alternate the programs so that drift in machine load touches both alike.
    for (let i = 0; i < runs; i++) {
      for (const program of programs) {
        const result = await measureOnce(program, display);
        results.get(program.name).push(result);
        process.stderr.write(`run ${i + 1}/${runs} ${program.name}: paint ${result.firstPaintMs} ms, ${mb(result.totalKb)} MB PSS, ${mb(result.ussKb)} MB USS\n`);
      }
    }
  });

  console.log('\nShell start-up and memory (Xvfb + openbox, software rendering, median of %d runs)', runs);
  console.log('  first paint: time from exec until the window first shows a frame that is not a single colour');
  console.log('  (an X probe samples the window every 4 ms); memory: proportional set size from');
  console.log(`  /proc/PID/smaps_rollup of the program and its WebKit processes, ${settleMs / 1000} s after first paint.`);
  console.log('  Quillby paints without GPU compositing; the bare window is measured both with WebKitGTK\'s');
  console.log('  defaults (compositing through GL, here a software GL driver) and without compositing.\n');
  const summary = {};
  for (const [name, list] of results) {
    const paints = list.map((r) => r.firstPaintMs).filter((v) => v >= 0);
    summary[name] = {
      paint: paints.length ? median(paints) : NaN,
      mapped: median(list.map((r) => r.mappedMs)),
      total: median(list.map((r) => r.totalKb)),
      uss: median(list.map((r) => r.ussKb)),
      shell: median(list.map((r) => r.shellKb)),
      web: median(list.map((r) => r.webKb)),
      network: median(list.map((r) => r.networkKb)),
      range: paints.length ? `${Math.min(...paints).toFixed(0)}–${Math.max(...paints).toFixed(0)}` : 'n/a',
    };
    const s = summary[name];
    console.log(`  ${name}:`);
    console.log(`    window mapped        ${s.mapped.toFixed(0)} ms`);
    console.log(`    first paint          ${s.paint.toFixed(0)} ms (range ${s.range} ms)`);
    console.log(`    memory (PSS)         ${mb(s.total)} MB = shell ${mb(s.shell)} + web ${mb(s.web)} + network ${mb(s.network)} MB`);
    console.log(`    memory (USS)         ${mb(s.uss)} MB`);
  }
  const app = summary.quillby;
  for (const name of programs.slice(1).map((p) => p.name).filter((n) => summary[n] !== app)) {
    const base = summary[name];
    console.log(`  quillby / ${name}:`);
    console.log(`    first paint          ${(app.paint / base.paint).toFixed(2)}x`);
    console.log(`    memory               ${(app.total / base.total).toFixed(2)}x`);
    console.log(`    memory (USS)         ${(app.uss / base.uss).toFixed(2)}x`);
  }

  if (existsSync(bundleBench)) {
    console.log('\nEmbedded UI bundle');
    const output = await new Promise((resolveRun) => {
      const child = spawn(bundleBench, [], { stdio: ['ignore', 'pipe', 'inherit'] });
      let text = '';
      child.stdout.on('data', (chunk) => (text += chunk));
      child.once('exit', () => resolveRun(text));
    });
    process.stdout.write(output.replace(/^/gm, '  '));
  }
}

await main();
