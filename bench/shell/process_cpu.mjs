// The CPU a program and its WebKit processes use, read from /proc: what the
// X11 and the Wayland benchmarks measure alike.
import { readFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from '../../tests/window/window_harness.mjs';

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

// The process and every live descendant.
export function processTree(pid) {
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

// Each process's share of one core (in per cent) over a span of `spanMs`,
// with the span's real length in seconds and the shares' sum.
export async function cpuOverSpan(pids, spanMs) {
  const before = pids.map(cpuTicks);
  const start = process.hrtime.bigint();
  await delay(spanMs);
  const after = pids.map(cpuTicks);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const shares = after.map((t, i) => (100 * (t - before[i])) / ticksPerSecond / seconds);
  const ticks = after.reduce((sum, t, i) => sum + t - before[i], 0);
  return { seconds, shares, total: (100 * ticks) / ticksPerSecond / seconds };
}
