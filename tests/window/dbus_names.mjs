// The desktop's D-Bus names as the shell defines them, read from its one
// definition, so that the tests and the benchmarks speak the same names.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { repoRoot } from './window_harness.mjs';

const header = readFileSync(join(repoRoot, 'shell', 'desktop', 'dbus_names.h'), 'utf8');
const names = Object.fromEntries(
  [...header.matchAll(/inline constexpr const char\* (k\w+) = "([^"]*)";/g)].map((m) => [m[1], m[2]]));

export const dbusNames = new Proxy(names, {
  get(target, key) {
    if (typeof key === 'string' && !(key in target)) throw new Error(`no D-Bus name ${key} in dbus_names.h`);
    return target[key];
  },
});
