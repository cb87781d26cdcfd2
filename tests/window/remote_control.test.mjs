// Quillby driven and read from outside its window, on a private session bus:
// the command line against the running program, checked on the screen and
// in --status --json; its D-Bus properties and signals; the status icon's
// +1/+5 minutes and Skip break; --status with nothing running, and a
// command that starts Quillby.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';
import { gdbus, itemOf, startWatcher } from './status_notifier.mjs';

const skip = h.skipReason();
const appId = 'app.quillby.Quillby';
const appPath = '/app/quillby/Quillby';
const timerInterface = 'app.quillby.Quillby.Timer';

// The command line of either build; its answer within the harness's limit.
const cli = (binary, env, ...args) => h.run(binary, args, env);
const seconds = (text) => {
  const m = /(\d+):(\d\d)/.exec(text ?? '');
  return m ? Number(m[1]) * 60 + Number(m[2]) : NaN;
};

describe('the command line and the D-Bus service', { skip: skip ?? false, timeout: 300000 }, () => {
  const fx = h.windowFixtures();

  // The automation build, once per bus as the shipped program is, with its
  // page up; `quillby` runs the command line against it.
  async function openApp({ watcher = false } = {}) {
    const bus = await fx.bus();
    let found = null;
    if (watcher) {
      found = await startWatcher(bus.env);
      fx.cleanup(() => found.stop());
    }
    const env = { ...h.appEnv(fx.display, fx.home()), DBUS_SESSION_BUS_ADDRESS: bus.address,
      QUILLBY_TEST_SINGLE_INSTANCE: '1' };
    const { session } = await fx.app(env);
    await h.waitFor('the timer service', () => h.busHasOwner(env, appId));
    const quillby = (...args) => cli(h.automationBinary, env, ...args);
    const status = async () => {
      const r = await quillby('--status', '--json');
      assert.equal(r.code, 0, r.stderr);
      return JSON.parse(r.stdout);
    };
    const screen = () => session.script(`return {
      label: document.querySelector('.phase-label').textContent,
      clock: document.querySelector('.timer-display').textContent,
      first: document.querySelector('.controls button').textContent,
      bar: document.querySelector('.progress-fill').style.width };`);
    return { bus, env, session, found, quillby, status, screen };
  }

  test('each command acts as the keys do, on the screen and in --status --json', async () => {
    const { quillby, status, screen } = await openApp();
    assert.deepEqual(await status(),
      { text: 'Ready 25:00', tooltip: 'Ready · 25:00', class: 'ready', percentage: 0, alt: 'ready' });
    assert.deepEqual(await quillby('--status'), { code: 0, stdout: 'Ready 25:00\n', stderr: '' });

    // Refused at READY: nothing changes.
    for (const [args, why] of [
      [['--extend=5'], 'quillby: There is nothing to extend: the timer is ready\n'],
      [['--skip-break'], 'quillby: There is no break to skip: the timer is ready\n'],
    ]) {
      assert.deepEqual(await quillby(...args), { code: 1, stdout: '', stderr: why });
    }
    assert.equal((await screen()).first, 'START');

    assert.deepEqual(await quillby('--toggle'), { code: 0, stdout: 'Started a focus\n', stderr: '' });
    // The answer comes once the page has said what it did.
    assert.equal((await screen()).first, 'PAUSE');
    assert.equal((await status()).class, 'focus');

    assert.equal((await quillby('--pause')).stdout, 'Paused the focus\n');
    const paused = await screen();
    assert.deepEqual([paused.label, paused.first], ['FOCUS', 'RESUME']);
    const json = await status();
    assert.equal(json.class, 'paused');
    assert.equal(json.text, `Focus ${paused.clock} (paused)`);

    assert.deepEqual(await quillby('--extend=5'), { code: 0, stdout: 'Added 5 minutes to the focus\n', stderr: '' });
    const extended = await screen();
    assert.equal(seconds(extended.clock), seconds(paused.clock) + 300);
    assert.equal((await status()).text, `Focus ${extended.clock} (paused)`);
    // The bar is against the longer length: 30 minutes.
    const done = 1800 - seconds(extended.clock);
    assert.equal(Number.parseFloat(extended.bar).toFixed(3), ((done / 1800) * 100).toFixed(3));

    assert.deepEqual(await quillby('--skip-break'),
      { code: 1, stdout: '', stderr: 'quillby: There is no break to skip: a focus is under way\n' });
    assert.equal((await screen()).clock, extended.clock);

    assert.equal((await quillby('--start')).stdout, 'Resumed the focus\n');
    assert.equal((await screen()).first, 'PAUSE');
    assert.equal((await quillby('--start')).stdout, 'The focus is already running\n');

    assert.equal((await quillby('--reset')).stdout, 'Reset: the focus was abandoned, the streak starts over\n');
    assert.deepEqual(await screen(), { label: 'READY?', clock: '25:00', first: 'START', bar: '0%' });
    assert.equal((await status()).class, 'ready');

    // Usage errors never reach the program.
    for (const args of [['--extend=0'], ['--extend=61'], ['--json'], ['start']]) {
      assert.equal((await quillby(...args)).code, 2, args.join(' '));
    }
  });

  test('skip-break ends a break as if it had run out, and D-Bus says so', async () => {
    const { env, session, quillby, status, screen } = await openApp();
    const signals = spawn('gdbus', ['monitor', '--session', '--dest', appId, '--object-path', appPath],
      { env, stdio: ['ignore', 'pipe', 'ignore'] });
    fx.cleanup(() => h.stopProcess(signals));
    let heard = '';
    signals.stdout.on('data', (chunk) => {
      heard += chunk;
    });
    await h.waitFor('the monitor', async () => heard.length > 0 || (await h.busHasOwner(env, appId)));
    assert.equal((await quillby('--start')).code, 0);
    // The countdown takes off the seconds its clock says have passed.
    await session.script(`
      const now = performance.now.bind(performance);
      performance.now = () => now() + 25 * 60 * 1000;`);
    await h.waitFor('the break', async () => (await screen()).label === 'BREAK');
    await h.waitFor('the focus to finish on the bus', () => heard.includes(`${timerInterface}.PhaseFinished ('focus',)`));
    await h.waitFor('the break in the status', async () => (await status()).class === 'break');

    const props = await gdbus(env, ['--dest', appId, '--object-path', appPath,
      '--method', 'org.freedesktop.DBus.Properties.GetAll', timerInterface]);
    assert.match(props, /'Phase': <'break'>, 'Running': <true>, 'LongBreak': <false>, 'PhaseSeconds': <300>/);
    assert.match(props, /'ReadingTime': <int64 \d+>, 'Streak': <1>, 'Sessions': <1>/);

    assert.equal((await quillby('--extend=2')).stdout, 'Added 2 minutes to the break\n');
    assert.equal((await quillby('--pause')).code, 0);
    assert.deepEqual(await quillby('--skip-break'), { code: 0, stdout: 'Skipped the break\n', stderr: '' });
    assert.deepEqual(await screen(), { label: 'READY?', clock: '25:00', first: 'START', bar: '0%' });
    assert.equal((await status()).class, 'ready');
    await h.waitFor('the break to finish on the bus', () => heard.includes(`${timerInterface}.PhaseFinished ('break',)`));
    // Each change went out as the properties that changed.
    assert.match(heard, /PropertiesChanged \('app\.quillby\.Quillby\.Timer', \{'Phase': <'ready'>/);
    assert.match(heard, /PropertiesChanged \('app\.quillby\.Quillby\.Timer', \{[^}]*'PhaseSeconds': <420>/);
  });

  test('the application actions go the same way', async () => {
    const { env, quillby, screen } = await openApp();
    const list = await gdbus(env, ['--dest', appId, '--object-path', appPath, '--method', 'org.gtk.Actions.List']);
    for (const action of ['toggle', 'start', 'pause', 'reset', 'skip-break', 'extend', 'extend-5', 'show', 'quit']) {
      assert.ok(list.includes(`'${action}'`), `${action} in ${list}`);
    }
    const activate = (name, parameter = '[]') => gdbus(env, ['--dest', appId, '--object-path', appPath,
      '--method', 'org.gtk.Actions.Activate', name, parameter, '{}']);
    await activate('toggle');
    await h.waitFor('the action to start the focus', async () => (await screen()).first === 'PAUSE');
    await activate('pause');
    await h.waitFor('the action to pause', async () => (await screen()).first === 'RESUME');
    const before = seconds((await screen()).clock);
    await activate('extend', '[<3>]');
    await h.waitFor('three minutes more', async () => seconds((await screen()).clock) === before + 180);
    await activate('extend-5');
    await h.waitFor('five minutes more', async () => seconds((await screen()).clock) === before + 480);
    await activate('reset');
    await h.waitFor('the action to reset', async () => (await screen()).first === 'START');
    // The page tells the shell within the second.
    await h.waitFor('the status to follow', async () => (await quillby('--status')).stdout === 'Ready 25:00\n');
  });

  test('--status --follow counts the seconds with the screen and prints each change at once', async () => {
    const { env, quillby, screen } = await openApp();
    assert.equal((await quillby('--start')).code, 0);
    const follow = spawn(h.automationBinary, ['--status', '--follow'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    fx.cleanup(() => h.stopProcess(follow));
    const lines = [];
    let partial = '';
    follow.stdout.on('data', (chunk) => {
      partial += chunk;
      const parts = partial.split('\n');
      partial = parts.pop();
      for (const text of parts) lines.push({ at: performance.now(), text });
    });
    // Each look at the screen lies between a line printed before it began
    // and one printed after it ended; the line counts the same second, give
    // or take the one under way on either clock.
    const looks = [];
    const lookUntil = performance.now() + 5500;
    while (performance.now() < lookUntil) {
      const from = performance.now();
      const { clock } = await screen();
      looks.push({ from, to: performance.now(), seconds: seconds(clock) });
      await new Promise((r) => setTimeout(r, 250));
    }
    await h.waitFor('a line after the last look', () => lines.at(-1)?.at > looks.at(-1).to);
    const counted = lines.map((l) => seconds(l.text));
    for (let i = 1; i < counted.length; i++) {
      assert.ok(counted[i] === counted[i - 1] || counted[i] === counted[i - 1] - 1,
        `a second at a time: ${lines.map((l) => l.text).join(', ')}`);
    }
    assert.ok(new Set(counted).size >= 4, lines.map((l) => l.text).join(', '));
    let compared = 0;
    for (const look of looks) {
      const before = lines.filter((l) => l.at < look.from).at(-1);
      const after = lines.find((l) => l.at > look.to);
      if (!before || !after) continue;
      compared++;
      assert.ok(look.seconds <= seconds(before.text) + 1 && look.seconds >= seconds(after.text) - 1,
        `${before.text} / screen ${look.seconds} s / ${after.text}`);
    }
    assert.ok(compared >= 10, `${compared} looks compared`);

    // A change shows without waiting for the second.
    const printed = lines.length;
    assert.equal((await quillby('--pause')).code, 0);
    const paused = await h.waitFor('the paused line', () =>
      lines.slice(printed).find((l) => / \(paused\)$/.test(l.text)) ?? null);
    assert.equal(paused.text, `Focus ${(await screen()).clock} (paused)`);
  });

  test('the status icon offers +1 minute, +5 minutes and Skip break where they apply', async () => {
    const { env, session, found, quillby, screen } = await openApp({ watcher: true });
    const item = itemOf(env, await h.waitFor('the item to register', async () => (await found.items())[0] ?? null));
    const shown = async () => Object.entries(await item.menu()).filter(([, e]) => e.visible).map(([label]) => label);
    await h.waitFor('the ready menu', async () => (await item.tooltip()) === 'Ready · 25:00');
    assert.deepEqual(await shown(), ['Start', 'Reset', 'Show Quillby', 'Quit']);
    await item.choose('Start');
    await h.waitFor('the focus menu', async () => (await shown()).includes('+1 minute'));
    assert.deepEqual(await shown(), ['Pause', 'Reset', '+1 minute', '+5 minutes', 'Show Quillby', 'Quit']);
    await item.choose('Pause');
    await h.waitFor('the page to pause', async () => (await screen()).first === 'RESUME');
    const before = seconds((await screen()).clock);
    await item.choose('+1 minute');
    await h.waitFor('a minute more', async () => seconds((await screen()).clock) === before + 60);
    await item.choose('+5 minutes');
    await h.waitFor('five minutes more', async () => seconds((await screen()).clock) === before + 360);
    await h.waitFor('the tooltip to follow', async () => seconds(await item.tooltip()) === before + 360);

    await item.choose('Resume');
    await h.waitFor('the page to resume', async () => (await screen()).first === 'PAUSE');
    // The countdown takes off the seconds its clock says have passed: the
    // rest of the focus, and not the whole break after it.
    await session.script(`
      const now = performance.now.bind(performance);
      performance.now = () => now() + arguments[0] * 1000;`, [seconds((await screen()).clock)]);
    await h.waitFor('the break', async () => (await screen()).label === 'BREAK');
    await h.waitFor('Skip break in the menu', async () => (await shown()).includes('Skip break'));
    await item.choose('Skip break');
    await h.waitFor('the break skipped', async () => (await screen()).label === 'READY?');
    await h.waitFor('the status to follow', async () => (await quillby('--status')).stdout === 'Ready 25:00\n');
  });
});

describe('the command line with no Quillby running', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();

  test('--status says so and succeeds; a command starts Quillby first', async () => {
    const bus = await fx.bus();
    const env = { ...h.appEnv(fx.display, fx.home()), DBUS_SESSION_BUS_ADDRESS: bus.address };
    const quillby = (...args) => cli(h.shippedBinary, env, ...args);
    assert.deepEqual(await quillby('--status'), { code: 0, stdout: 'Not running\n', stderr: '' });
    assert.deepEqual(JSON.parse((await quillby('--status', '--json')).stdout),
      { text: '', tooltip: 'Quillby is not running', class: 'not-running', percentage: 0, alt: 'not-running' });

    const started = await quillby('--toggle');
    // Whatever happens below, the Quillby it started ends with the test.
    const owner = await gdbus(env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', appId]);
    const pid = Number(/uint32 (\d+)/.exec(owner)[1]);
    fx.cleanup(async () => {
      if (h.isRunning(pid)) process.kill(pid, 'SIGTERM');
      await h.waitFor('the started Quillby to end', () => !h.isRunning(pid));
    });
    assert.deepEqual(started, { code: 0, stdout: 'Started a focus\n', stderr: '' });
    await h.windowNamed(env, 'Quillby', { pid });
    assert.match((await quillby('--status')).stdout, /^Focus (25:00|24:5\d)\n$/);
    // Quit during a focus asks in the window, as the status icon's does.
    assert.deepEqual(await quillby('--quit'),
      { code: 0, stdout: 'A focus is under way: the window asks whether to quit\n', stderr: '' });
    assert.ok(h.isRunning(pid));
    assert.equal((await quillby('--reset')).code, 0);
    assert.deepEqual(await quillby('--quit'), { code: 0, stdout: 'Quitting\n', stderr: '' });
    await h.waitFor('Quillby to end', () => !h.isRunning(pid));
    assert.equal((await quillby('--status')).stdout, 'Not running\n');
  });

  test('a desktop action starts Quillby through D-Bus activation, as a launcher does', async () => {
    // The packaged service file, its program the one under test in the
    // test's environment, which the bus does not pass on.
    const service = readFileSync(join(h.repoRoot, 'packaging', `${appId}.service`), 'utf8');
    const exec = /^Exec=\/usr\/bin\/quillby(.*)$/m.exec(service);
    assert.ok(exec, service);
    const home = fx.home();
    const wrapper = join(home.root, 'quillby-by-bus');
    const log = join(home.root, 'by-bus.log');
    const bus = await fx.bus({ services: { [appId]: wrapper + exec[1] } });
    const env = { ...h.appEnv(fx.display, home), DBUS_SESSION_BUS_ADDRESS: bus.address };
    const passed = ['DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'NO_AT_BRIDGE', 'QUILLBY_TEST_NO_AUDIO',
      'GST_PLUGIN_FEATURE_RANK', ...Object.keys(home.env)];
    writeFileSync(wrapper, `#!/bin/sh\n${passed.map((k) => `export ${k}='${env[k]}'`).join('\n')}\n` +
      `exec "${h.shippedBinary}" "$@" 2>>"${log}"\n`);
    chmodSync(wrapper, 0o755);
    const quillby = (...args) => cli(h.shippedBinary, env, ...args);
    const status = async () => JSON.parse((await quillby('--status', '--json')).stdout);

    const action = await h.run('gapplication', ['action', appId, 'start'], env);
    assert.equal(action.code, 0, action.stderr);
    const owner = await gdbus(env, ['--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.GetConnectionUnixProcessID', appId]);
    const pid = Number(/uint32 (\d+)/.exec(owner)[1]);
    fx.cleanup(async () => {
      if (h.isRunning(pid)) process.kill(pid, 'SIGTERM');
      await h.waitFor('the started Quillby to end', () => !h.isRunning(pid));
    });
    // The action waits for the page of a program just started, then starts
    // the focus; where it does not, the status and the program's words say why.
    await h.waitFor('the focus started by the action', async () => (await status()).class === 'focus',
      { timeoutMs: 30000 }).catch(async (error) => {
      const said = existsSync(log) ? readFileSync(log, 'utf8') : 'never started';
      throw new Error(`${error.message}: ${JSON.stringify(await status())}\n${said}`);
    });
    await h.windowNamed(env, 'Quillby', { pid });

    // The desktop entry's actions, each as a launcher activates it.
    const entry = readFileSync(join(h.repoRoot, 'packaging', `${appId}.desktop`), 'utf8');
    assert.match(entry, /^DBusActivatable=true$/m);
    assert.deepEqual(/^Actions=(.*)$/m.exec(entry)[1].split(';').filter(Boolean),
      ['toggle', 'reset', 'skip-break', 'extend-5']);
    const launch = (name) => gdbus(env, ['--dest', appId, '--object-path', appPath,
      '--method', 'org.freedesktop.Application.ActivateAction', name, '[]', '{}']);
    await launch('toggle');
    await h.waitFor('the focus paused', async () => (await status()).class === 'paused');
    const before = seconds((await status()).text);
    await launch('extend-5');
    await h.waitFor('five minutes more', async () => seconds((await status()).text) === before + 300);
    // Refused during a focus: nothing changes.
    await launch('skip-break');
    assert.equal(seconds((await status()).text), before + 300);
    assert.equal((await status()).class, 'paused');
    await launch('reset');
    await h.waitFor('the countdown reset', async () => (await status()).class === 'ready');
    assert.equal(h.isRunning(pid), true);
  });

  test('without a session bus a command says it cannot reach Quillby', async () => {
    const env = h.appEnv(fx.display, fx.home());
    const r = await cli(h.shippedBinary, env, '--toggle');
    assert.equal(r.code, 1);
    assert.match(r.stderr, /^quillby: no session bus, so Quillby cannot be reached/);
    assert.deepEqual(await cli(h.shippedBinary, env, '--status'), { code: 0, stdout: 'Not running\n', stderr: '' });
  });
});
