// The README's polybar module, run by a real polybar on the test's display:
// its tail script follows a Quillby that starts after the bar, and its
// clicks act on the timer. The `quillby` on the bar's path keeps a copy of
// what the script prints, which is what the bar shows.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();
const appId = 'app.quillby.Quillby';

// The module exactly as the README gives it.
function readmeModule(heading, language) {
  const readme = readFileSync(join(h.repoRoot, 'README.md'), 'utf8');
  const from = readme.indexOf(heading);
  assert.ok(from >= 0, `${heading} in the README`);
  const block = new RegExp('```' + language + '\\n([\\s\\S]*?)```').exec(readme.slice(from));
  assert.ok(block, `a ${language} block after ${heading}`);
  return block[1];
}

describe('the README\'s polybar module', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  test('follows a Quillby started after the bar, and its clicks start and reset the focus', async () => {
    const bus = await fx.bus();
    const home = fx.home();
    const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address,
      QUILLBY_TEST_SINGLE_INSTANCE: '1' };

    const bin = join(home.root, 'bin');
    const printed = join(home.root, 'follow.log');
    mkdirSync(bin);
    writeFileSync(join(bin, 'quillby'), `#!/bin/sh
case " $* " in
  *" --follow "*) "${h.automationBinary}" "$@" | tee -a "${printed}"; exit ;;
esac
exec "${h.automationBinary}" "$@"
`);
    chmodSync(join(bin, 'quillby'), 0o755);
    writeFileSync(printed, '');
    const lines = () => readFileSync(printed, 'utf8').split('\n').filter(Boolean);

    const config = join(home.root, 'polybar.ini');
    writeFileSync(config, `[bar/test]
width = 100%
height = 24
font-0 = DejaVu Sans Mono:size=10
modules-right = quillby

${readmeModule('**polybar**', 'ini')}`);
    const barEnv = { ...env, PATH: `${bin}:${env.PATH}` };
    const bar = fx.launch('/usr/bin/polybar', ['--config=' + config, 'test'], { env: barEnv });
    fx.cleanup(() => h.stopProcess(bar.child));
    await h.waitFor('the bar to say Quillby is off', () => lines().includes('Not running'));

    const { session } = await fx.app(env);
    await h.waitFor('the timer service', () => h.busHasOwner(env, appId));
    await h.waitFor('the bar to find Quillby', () => lines().at(-1) === 'Ready 25:00');

    // The module sits at the bar's right end.
    const id = await h.waitFor('the bar\'s window', async () => {
      const { stdout } = await h.run('xdotool', ['search', '--onlyvisible', '--class', 'polybar'], env);
      return stdout.trim().split('\n')[0] || null;
    });
    const geometry = Object.fromEntries((await h.run('xdotool', ['getwindowgeometry', '--shell', id], env))
      .stdout.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]));
    const click = (button) => h.run('xdotool', ['mousemove', String(geometry.X + geometry.WIDTH - 3),
      String(geometry.Y + Math.floor(geometry.HEIGHT / 2)), 'click', String(button)], env);
    const first = () => session.script(`return document.querySelector('.controls button').textContent;`);

    await click(1);
    await h.waitFor('the click to start a focus', async () => (await first()) === 'PAUSE');
    await h.waitFor('the bar to count the focus', () => /^Focus \d\d:\d\d$/.test(lines().at(-1)));

    const before = lines().length;
    await click(3);
    await h.waitFor('the right click to reset', async () => (await first()) === 'START');
    await h.waitFor('the bar to show it ready', () =>
      lines().slice(before).some((line) => line === 'Ready 25:00'));
    assert.ok(lines().slice(before).every((line) => /^(Focus \d\d:\d\d|Ready 25:00)$/.test(line)),
      lines().slice(before).join(', '));
  });

  test('a --follow whose bar has ended ends too, though the bar left SIGPIPE ignored', async () => {
    const bus = await fx.bus();
    const env = { ...h.appEnv(fx.display, fx.home()), DBUS_SESSION_BUS_ADDRESS: bus.address };
    // As waybar starts its commands: a write to the closed pipe fails
    // instead of killing the writer.
    const follow = spawn('/bin/sh', ['-c', `trap '' PIPE; exec "${h.automationBinary}" --status --follow`],
      { env, stdio: ['ignore', 'pipe', 'ignore'] });
    fx.cleanup(() => h.stopProcess(follow, 'SIGKILL'));
    await new Promise((resolveLine) => follow.stdout.once('data', resolveLine));
    follow.stdout.destroy();
    await h.waitFor('the follower to end', () => follow.exitCode !== null || follow.signalCode !== null);
    assert.deepEqual(await h.exitOf(follow), { code: 0, signal: null });
  });
});
