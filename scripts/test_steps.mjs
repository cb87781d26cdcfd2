// Runs `make` targets one after another as the steps of `make test`, passing
// their output through, and closes with each step's time and each test
// runner's pass and fail counts. Every step runs even after one failed; the
// exit status is non-zero when any did.
//   node scripts/test_steps.mjs TARGET...
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';

const targets = process.argv.slice(2);

// Pass and fail counts from the closing lines of ctest and of node's test
// runner (its TAP and its human-readable reporter), or null when the output has none.
function countsOf(output) {
  const ctest = /(\d+)% tests passed, (\d+) tests? failed out of (\d+)/.exec(output);
  if (ctest) return { passed: Number(ctest[3]) - Number(ctest[2]), failed: Number(ctest[2]) };
  const node = (word) => {
    const m = new RegExp(`^(?:#|\\u2139) ${word} (\\d+)$`, 'm').exec(output);
    return m ? Number(m[1]) : null;
  };
  const passed = node('pass');
  if (passed === null) return null;
  return { passed, failed: node('fail') ?? 0, skipped: node('skipped') ?? 0 };
}

// CPU seconds of the children this process has waited for, and theirs: on a
// machine shared with other work, a fairer measure of a step than its time.
function childrenCpu() {
  const stat = readFileSync('/proc/self/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[13]) + Number(fields[14])) / 100;
}

function runStep(target) {
  return new Promise((resolveStep) => {
    const started = process.hrtime.bigint();
    const cpuBefore = childrenCpu();
    const child = spawn('make', ['--no-print-directory', target], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const keep = (chunk, stream) => {
      stream.write(chunk);
      output += chunk;
    };
    child.stdout.on('data', (chunk) => keep(chunk, process.stdout));
    child.stderr.on('data', (chunk) => keep(chunk, process.stderr));
    child.on('close', (code, signal) => {
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      const cpu = childrenCpu() - cpuBefore;
      resolveStep({ target, ok: code === 0, status: signal ?? code, seconds, cpu, counts: countsOf(output) });
    });
  });
}

if (targets.length) {
  const steps = [];
  for (const target of targets) steps.push(await runStep(target));

  const width = Math.max(...targets.map((t) => t.length));
  const lines = ['', 'step times (wall clock, and CPU of the step\'s processes) and test counts:'];
  let passed = 0;
  let failed = 0;
  for (const step of steps) {
    const time = `${step.seconds.toFixed(1).padStart(6)} s ${step.cpu.toFixed(1).padStart(6)} s CPU`;
    let counts = '';
    if (step.counts) {
      passed += step.counts.passed;
      failed += step.counts.failed;
      counts = `  ${step.counts.passed} passed, ${step.counts.failed} failed`;
      if (step.counts.skipped) counts += `, ${step.counts.skipped} skipped`;
    }
    const mark = step.ok ? 'ok    ' : `FAILED (${step.status})`;
    lines.push(`  ${step.target.padEnd(width)}  ${time}  ${mark}${counts}`);
  }
  const total = (key) => steps.reduce((sum, step) => sum + step[key], 0).toFixed(1).padStart(6);
  lines.push(`  ${'total'.padEnd(width)}  ${total('seconds')} s ${total('cpu')} s CPU`);
  const broken = steps.filter((step) => !step.ok);
  if (broken.length) lines.push(`failed steps: ${broken.map((step) => step.target).join(', ')}`);
  lines.push(`summary: ${passed} passed, ${failed} failed`);
  console.log(lines.join('\n'));
  process.exitCode = broken.length ? 1 : 0;
}
