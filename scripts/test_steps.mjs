// Runs the steps of `make test`, each a `make` target, side by side where
// they do not need each other, within the machine's cores; passes their
// output through, each line marked with its step; and closes with each
// step's wall and CPU time and each test runner's pass and fail counts.
// Every step whose needs passed runs even after another failed; the exit
// status is non-zero when any step failed or could not run.
//   node scripts/test_steps.mjs [STEP...]
// Without steps it runs them all; named steps run without the steps they
// need, as when those are known to be done.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { loadavg } from 'node:os';

// Each step runs `make STEP=1 <target> <vars>`: STEP=1 leaves out the
// target's own prerequisites, since the order here already gives them. A
// step starts once the steps it needs have passed, beside whatever else
// runs; with two cores that is at most two builds, or a build beside the
// browser and window tests, which mostly wait on a virtual clock and on
// windows.
// The sanitizer step needs nothing but the packages and nothing needs it:
// it runs at a low priority (`nice`) from the start and takes whatever CPU
// the others leave, and at the normal priority once it is the last step
// running.
// A step marked `alone` measures real time: it starts once no other step
// but a low-priority one runs, and nothing else starts beside it.
const steps = [
  { name: 'deps' },
  { name: 'dist', needs: ['deps'] },
  { name: 'native-base', needs: ['deps'] },
  { name: 'test-asan', needs: ['deps'], nice: 10 },
  { name: 'native', needs: ['dist', 'native-base'] },
  { name: 'test-native', needs: ['native-base'] },
  { name: 'test-pages', needs: ['dist'] },
  { name: 'test-browser', needs: ['test-pages'], vars: ['BROWSER_SHARE=1/2'] },
  { name: 'test-browser-2', target: 'test-browser', needs: ['test-pages'], vars: ['BROWSER_SHARE=2/2'] },
  { name: 'test-window', needs: ['native'], vars: ['WINDOW_TESTS=shared'] },
  { name: 'deb', needs: ['native'] },
  { name: 'test-package', needs: ['deb'] },
  { name: 'test-window-alone', target: 'test-window', needs: ['native'], alone: true, vars: ['WINDOW_TESTS=alone'] },
];

// Pass and fail counts from the closing lines of GoogleTest (where ctest
// runs one process per test program and shows its output), of ctest, and of
// node's test runner (its TAP and its human-readable reporter), or null when
// the output has none.
export function countsOf(output) {
  const ctest = /(\d+)% tests passed, (\d+) tests? failed out of (\d+)/.exec(output);
  const gtestPassed = [...output.matchAll(/^\d+: \[  PASSED  \] (\d+) tests?\.$/gm)];
  const gtestFailed = [...output.matchAll(/^\d+: \[  FAILED  \] (\d+) tests?, listed below:$/gm)];
  if (gtestPassed.length || gtestFailed.length) {
    const sum = (matches) => matches.reduce((total, m) => total + Number(m[1]), 0);
    // A program that crashed, or that a sanitizer stopped, never says which
    // case failed: it counts as one failure.
    const unsaid = ctest ? Math.max(0, Number(ctest[2]) - gtestFailed.length) : 0;
    return { passed: sum(gtestPassed), failed: sum(gtestFailed) + unsaid };
  }
  if (ctest) return { passed: Number(ctest[3]) - Number(ctest[2]), failed: Number(ctest[2]) };
  const node = (word) => {
    const m = new RegExp(`^(?:#|\\u2139) ${word} (\\d+)$`, 'm').exec(output);
    return m ? Number(m[1]) : null;
  };
  const passed = node('pass');
  if (passed === null) return null;
  return { passed, failed: node('fail') ?? 0, skipped: node('skipped') ?? 0 };
}

// Makes the step's shell the reaper of every process orphaned below it, then
// runs the rest of the command line. Chromium's page processes and WebKit's
// web processes end after the process that started them: without this they
// went to init, and their CPU (most of the browser and window steps') never
// reached the step's `times`.
const python = '/usr/bin/python3';
const adoptOrphans = [
  '-c',
  'import ctypes, os, sys\n' +
    'ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER\n' +
    'os.execvp(sys.argv[1], sys.argv[1:])',
];

function runStep(step) {
  return new Promise((resolveStep) => {
    const started = process.hrtime.bigint();
    const args = ['--no-print-directory', 'STEP=1', step.target ?? step.name, ...(step.vars ?? [])];
    // bash's `times` gives the CPU of every process that ended below it, on
    // fd 3: steps running side by side are told apart. bash reaps the
    // orphans it adopts as it does its own children.
    const script = 'make "$@"; status=$?; times >&3; exit $status';
    const command = ['bash', '-c', script, 'make', ...args];
    // The packages step installs python3 on a bare machine.
    if (existsSync(python)) command.unshift(python, ...adoptOrphans);
    if (step.nice) command.unshift('nice', '-n', String(step.nice));
    const child = spawn(command[0], command.slice(1), { stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
    step.pid = child.pid;
    let output = '';
    let times = '';
    const pending = { stdout: '', stderr: '' };
    const mark = `[${step.name}] `;
    const pass = (name, stream) => (chunk) => {
      const text = pending[name] + chunk;
      output += chunk;
      const cut = text.lastIndexOf('\n') + 1;
      pending[name] = text.slice(cut);
      if (cut) stream.write(text.slice(0, cut).replace(/^(?=.)/gm, mark));
    };
    child.stdout.on('data', pass('stdout', process.stdout));
    child.stderr.on('data', pass('stderr', process.stderr));
    child.stdio[3].on('data', (chunk) => {
      times += chunk;
    });
    child.on('close', (code, signal) => {
      if (pending.stdout) process.stdout.write(`${mark}${pending.stdout}\n`);
      if (pending.stderr) process.stderr.write(`${mark}${pending.stderr}\n`);
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      resolveStep({ ...step, ok: code === 0, status: signal ?? code, seconds, cpu: childCpu(times), counts: countsOf(output) });
    });
  });
}

// The children's user and system time from bash's `times` (its second line).
function childCpu(times) {
  const line = times.trim().split('\n')[1] ?? '';
  return [...line.matchAll(/(\d+)m([\d.]+)s/g)].reduce((sum, m) => sum + Number(m[1]) * 60 + Number(m[2]), 0);
}

// The machine's busy and idle CPU time so far, in seconds, from /proc/stat:
// every process's, this run's and any other's.
function machineCpu() {
  try {
    const fields = readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).slice(1).map(Number);
    const idle = fields[3] + fields[4];
    const total = fields.slice(0, 8).reduce((sum, n) => sum + n, 0);
    return { busy: (total - idle) / 100, idle: idle / 100 };
  } catch {
    return null;
  }
}

// Every process below `pid`, from /proc.
function descendants(pid) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Ended while the list was read.
    }
  }
  const found = [pid];
  for (let i = 0; i < found.length; i++) {
    for (const [child, parent] of parents) if (parent === found[i]) found.push(child);
  }
  return found;
}

// A low-priority step yields to the other steps; once none is left to run,
// it would yield only to other work on the machine, and on a shared machine
// it then ran on alone for minutes. Its processes go back to the normal
// priority (those it starts later inherit it) where the system lets a
// priority be raised; elsewhere it runs on as it was.
function raisePriority(step) {
  spawnSync('renice', ['-n', '0', '-p', ...descendants(step.pid).map(String)], { stdio: 'ignore' });
}

async function runAll(chosen) {
  const names = new Set(chosen.map((step) => step.name));
  const state = new Map(); // name -> 'running' | result
  const running = new Set();
  const started = process.hrtime.bigint();
  const machineBefore = machineCpu();
  const results = [];
  let wake;
  const foreground = () => [...running].filter((step) => !step.nice);
  const needsOf = (step) => (step.needs ?? []).filter((need) => names.has(need));
  for (;;) {
    const waiting = chosen.filter((step) => !state.has(step.name));
    for (const step of waiting) {
      const needs = needsOf(step).map((need) => state.get(need));
      if (needs.some((r) => r && r !== 'running' && !r.ok)) {
        state.set(step.name, { ...step, ok: false, status: 'not run', skipped: true, seconds: 0, cpu: 0 });
        continue;
      }
      if (!needs.every((r) => r && r !== 'running')) continue;
      if (foreground().some((r) => r.alone)) break;
      if (step.alone && foreground().length) break;
      // Steps start in the table's order: an `alone` step that waits holds
      // back those after it.
      state.set(step.name, 'running');
      const entry = { ...step, startedAt: Number(process.hrtime.bigint() - started) / 1e9 };
      running.add(entry);
      runStep(entry).then((result) => {
        result.endedAt = Number(process.hrtime.bigint() - started) / 1e9;
        running.delete(entry);
        state.set(step.name, result);
        wake?.();
      });
    }
    if (chosen.every((step) => state.has(step.name) && state.get(step.name) !== 'running')) break;
    const lowered = [...running].filter((step) => step.nice && !step.raised);
    if (lowered.length && !foreground().length && chosen.every((step) => state.has(step.name))) {
      for (const step of lowered) {
        step.raised = true;
        raisePriority(step);
      }
    }
    await new Promise((resolveWake) => {
      wake = resolveWake;
    });
  }
  for (const step of chosen) results.push(state.get(step.name));
  const machineAfter = machineCpu();
  const machine = machineBefore && machineAfter
    ? { busy: machineAfter.busy - machineBefore.busy, idle: machineAfter.idle - machineBefore.idle, load: loadavg()[0] }
    : null;
  return { results, seconds: Number(process.hrtime.bigint() - started) / 1e9, machine };
}

function summary({ results, seconds, machine }) {
  const width = Math.max(...results.map((step) => step.name.length), 'total'.length);
  const lines = ['', "step times (wall clock, CPU of the step's processes, and when it started and ended) and test counts:"];
  let passed = 0;
  let failed = 0;
  for (const step of results) {
    const time = `${step.seconds.toFixed(1).padStart(6)} s ${step.cpu.toFixed(1).padStart(6)} s CPU`;
    const ended = step.skipped ? '' : `  ${step.startedAt.toFixed(0).padStart(4)}-${step.endedAt.toFixed(0).padStart(4)} s`;
    let counts = '';
    if (step.counts) {
      passed += step.counts.passed;
      failed += step.counts.failed;
      counts = `  ${step.counts.passed} passed, ${step.counts.failed} failed`;
      if (step.counts.skipped) counts += `, ${step.counts.skipped} skipped`;
    }
    const mark = step.ok ? 'ok    ' : `FAILED (${step.status})`;
    lines.push(`  ${step.name.padEnd(width)}  ${time}${ended}  ${mark}${counts}`);
  }
  const cpu = results.reduce((sum, step) => sum + step.cpu, 0);
  lines.push(`  ${'total'.padEnd(width)}  ${seconds.toFixed(1).padStart(6)} s ${cpu.toFixed(1).padStart(6)} s CPU (wall clock of the whole run)`);
  // What the whole machine did meanwhile: busy time beyond the steps' is
  // other work on the machine; idle time is what better packing could use.
  if (machine) {
    lines.push(`  machine: ${machine.busy.toFixed(0)} s CPU busy, ${machine.idle.toFixed(0)} s idle over the run; ` +
      `load average ${machine.load.toFixed(2)} at its end`);
  }
  const broken = results.filter((step) => !step.ok);
  if (broken.length) lines.push(`failed steps: ${broken.map((step) => step.name).join(', ')}`);
  lines.push(`summary: ${passed} passed, ${failed} failed`);
  console.log(lines.join('\n'));
  return broken.length === 0;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const wanted = process.argv.slice(2);
  const unknown = wanted.filter((name) => !steps.some((step) => step.name === name));
  if (unknown.length) {
    console.error(`unknown steps: ${unknown.join(', ')}; the steps are ${steps.map((step) => step.name).join(', ')}`);
    process.exit(2);
  }
  const chosen = wanted.length ? steps.filter((step) => wanted.includes(step.name)) : steps;
  process.exitCode = summary(await runAll(chosen)) ? 0 : 1;
}
