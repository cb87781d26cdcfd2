// The real program in a Wayland session: a headless Weston of the test's own
// (Debian's weston, software-rendered), GDK on its Wayland backend, and a
// private session bus with a mock StatusNotifierWatcher. The window shows the
// page, the keys drive the timer, the status icon registers, the status
// icon's Quit asks during a focus as the close button does, and SIGTERM ends
// the program with status 0. WebDriver drives the automation build there as
// under X11: its keys reach the page without a seat.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

import { itemOf, startWatcher } from './status_notifier.mjs';
import * as h from './window_harness.mjs';

const hasWeston = spawnSync('sh', ['-c', 'command -v weston']).status === 0;
const skip = h.skipReason() ?? (hasWeston ? undefined : 'weston is not installed');

// A headless Weston on a socket of its own, in a runtime folder of mode 700.
async function startWeston(fx) {
  const runtime = mkdtempSync(join(tmpdir(), 'quillby-wayland-'));
  chmodSync(runtime, 0o700);
  const socket = 'quillby-wayland';
  const env = { ...process.env, XDG_RUNTIME_DIR: runtime };
  // --debug lets weston-screenshooter take a picture.
  const weston = spawn('weston', ['--backend=headless-backend.so', '--use-pixman', `--socket=${socket}`,
    '--width=1280', '--height=1024', '--debug', '--idle-time=0'], { env, cwd: runtime, stdio: 'ignore' });
  fx.cleanup(async () => {
    await h.stopProcess(weston);
    rmSync(runtime, { recursive: true, force: true });
  });
  await h.waitFor('weston', () => readdirSync(runtime).includes(socket));
  return { runtime, socket };
}

// The RGB(A) pixels of an 8-bit, non-interlaced PNG.
function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(body[8] === 8 && channels, 'an 8-bit RGB or RGBA picture');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a
        : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const add = [0, a, b, (a + b) >> 1, paeth][filter];
      pixels[y * stride + x] = (v + add) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

describe('in a Wayland session', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();
  let wayland;
  let bus;
  let watcher;

  before(async () => {
    wayland = await startWeston(fx);
    bus = await fx.bus();
    watcher = await startWatcher(bus.env);
    fx.cleanup(() => watcher.stop());
  });

  function waylandEnv() {
    const home = fx.home();
    mkdirSync(home.env.XDG_RUNTIME_DIR, { recursive: true, mode: 0o700 });
    const env = {
      ...h.appEnv(fx.display, home),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      // The compositor's socket is named from its own runtime folder.
      WAYLAND_DISPLAY: join(wayland.runtime, wayland.socket),
      GDK_BACKEND: 'wayland',
    };
    delete env.DISPLAY;
    return env;
  }

  test('SIGTERM ends the shipped program with status 0', async () => {
    const env = waylandEnv();
    const before = (await watcher.items()).length;
    const app = fx.launch(h.shippedBinary, [], { env, stdout: 'drain' });
    // The status icon registers once the window is up.
    await h.waitFor('the item to register', async () => (await watcher.items()).length > before);
    // SIGTERM (15) is bit 14 of the caught or blocked signals.
    const holdsTerm = () => {
      const status = readFileSync(`/proc/${app.child.pid}/status`, 'utf8');
      return ['SigBlk', 'SigCgt'].some((field) =>
        (BigInt(`0x${new RegExp(`${field}:\\s*([0-9a-f]+)`).exec(status)[1]}`) & (1n << 14n)) !== 0n);
    };
    await h.waitFor('SIGTERM to be held', holdsTerm);
    app.child.kill('SIGTERM');
    assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
  });

  test('the window shows the page, the keys drive the timer, the icon registers and Quit asks', async () => {
    const env = waylandEnv();
    const before = (await watcher.items()).length;
    const { driver, session } = await fx.app(env);
    const pids = driver.browserPids();

    // The compositor's own picture shows the page's green on the screen.
    await h.waitFor('the page drawn', async () => {
      // It writes its picture into its working folder.
      const code = await new Promise((resolveCode) => {
        execFile('weston-screenshooter', [], { env: { ...env, XDG_RUNTIME_DIR: wayland.runtime }, cwd: wayland.runtime,
          timeout: 20000 }, (error) => resolveCode(error ? 1 : 0));
      });
      const shots = readdirSync(wayland.runtime).filter((f) => f.startsWith('wayland-screenshot-'));
      if (code !== 0 || shots.length === 0) return false;
      const png = readFileSync(join(wayland.runtime, shots.at(-1)));
      for (const shot of shots) rmSync(join(wayland.runtime, shot));
      const { pixels, channels } = decodePng(png);
      let green = 0;
      for (let i = 0; i < pixels.length; i += channels) {
        if (pixels[i + 1] > pixels[i] + 30 && pixels[i + 1] > pixels[i + 2] + 10) green++;
      }
      // The desktop around the window is grey; the page's text, bar and
      // buttons' outlines are thousands of green pixels.
      return green > 2000;
    }, { intervalMs: 500 });

    const button = () => session.script("return document.querySelector('.controls button').textContent;");
    await session.pressKey(' ');
    await h.waitFor('the focus to run', async () => (await button()) === 'PAUSE');
    await session.pressKey(' ');
    await h.waitFor('the pause', async () => (await button()) === 'RESUME');
    await session.pressKey(' ');
    await h.waitFor('the focus to run again', async () => (await button()) === 'PAUSE');

    const name = await h.waitFor('the item to register', async () => (await watcher.items())[before] ?? null);
    const item = itemOf(bus.env, name);
    await item.choose('Quit');
    const question = await h.waitFor('the question', () => session.script(
      "const p = document.querySelector('.quit-panel'); return p && p.innerText;"));
    assert.match(question, /QUIT QUILLBY\?/);
    assert.ok(pids.every((pid) => h.isRunning(pid)), 'nothing closes before the answer');
    await session.script("setTimeout(() => document.querySelector('.quit-quit').click(), 300);");
    await h.waitFor('the program to exit', () => pids.every((pid) => !h.isRunning(pid)));
    await driver.stop();
  });
});
