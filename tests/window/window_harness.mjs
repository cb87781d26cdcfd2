// Shared helpers for the window tests: a private X display with a window
// manager, WebKitWebDriver sessions on the automation build, and process
// checks that work where exited processes are never reaped. A test file sets
// itself up through windowFixtures() (or testFixtures(t) for one test),
// which undo what they started.
import { after, before } from 'node:test';
import { spawn, execFile } from 'node:child_process';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync, writeSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as delay } from 'node:timers/promises';

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const binDir = resolve(process.env.QUILLBY_BIN_DIR ?? join(repoRoot, 'build', 'native'));
export const distDir = resolve(process.env.QUILLBY_DIST_DIR ?? join(repoRoot, 'dist'));
export const shippedBinary = join(binDir, 'quillby');
export const automationBinary = join(binDir, 'quillby-automation');

// Why the window tests cannot run, or null when they can. A missing program
// is a failure, not a reason to skip.
export function skipReason() {
  if (!existsSync(join(distDir, 'index.html'))) {
    return `no UI build at ${distDir}/index.html; build it with "cmake --preset wasm && cmake --build --preset wasm"`;
  }
  return null;
}

export function requireProgram(binary) {
  if (!existsSync(binary)) throw new Error(`${binary} is missing; build it with "cmake --build --preset native"`);
}

export async function waitFor(what, check, { timeoutMs = 15000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
    }
    await delay(intervalMs);
  }
}

// The state letter of /proc/PID/stat, or null once the process is gone.
export function processState(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[0];
  } catch {
    return null;
  }
}

export function isRunning(pid) {
  const state = processState(pid);
  return state !== null && state !== 'Z' && state !== 'X';
}

// Every process whose parent is `ppid`, with its command name.
export function childrenOf(ppid) {
  const children = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === ppid) children.push({ pid: Number(name), comm, state: fields[0] });
    } catch {
      // The process ended while the list was read.
    }
  }
  return children;
}

export function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

export function run(command, args, env) {
  return new Promise((resolveRun) => {
    execFile(command, args, { env, timeout: 20000 }, (error, stdout, stderr) => {
      resolveRun({ code: error ? (error.code ?? 1) : 0, stdout, stderr });
    });
  });
}

// The id of the first shown window with exactly this title, once there is one.
export function windowNamed(env, title, { pid } = {}) {
  // A window of a program that is still closing keeps its title for a while:
  // where it matters, the window is picked by its program too.
  const owner = pid ? ['--all', '--pid', String(pid)] : [];
  return waitFor(`a window named ${title}`, async () => {
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', ...owner, '--name', `^${title}$`], env);
    return stdout.trim().split('\n')[0] || null;
  });
}

// Ends a process we started and waits until it is gone.
export async function stopProcess(child, signal = 'SIGTERM', graceMs = 5000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolveExit) => child.once('exit', resolveExit));
  child.kill(signal);
  const timer = delay(graceMs).then(() => 'late');
  if ((await Promise.race([exited, timer])) === 'late') {
    child.kill('SIGKILL');
    await exited;
  }
}

// Starts a program and keeps what it writes to standard error, which the
// tests match against or show when it fails. `stdout` is 'ignore', 'pipe'
// (the caller reads it) or 'drain' (read and dropped).
export function spawnCapturing(command, args = [], { env, cwd, stdout = 'ignore' } = {}) {
  const child = spawn(command, args, { env, cwd, stdio: ['ignore', stdout === 'ignore' ? 'ignore' : 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  if (stdout === 'drain') child.stdout.resume();
  return { child, stderr: () => stderr };
}

export function exitOf(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  }
  return new Promise((resolveExit) => child.once('exit', (code, signal) => resolveExit({ code, signal })));
}

// A fresh folder for one test's XDG data, cache and config.
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'quillby-window-'));
  return {
    root,
    env: {
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CACHE_HOME: join(root, 'cache'),
      XDG_CONFIG_HOME: join(root, 'config'),
      XDG_RUNTIME_DIR: join(root, 'runtime'),
    },
    remove() {
      rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// An Xvfb server on a display number of its own choosing, with openbox.
// Where the run already has one of this size (tests/window/run.mjs starts it
// for all the files), that one is shared, and stopping it is left to its
// owner. `windowManager: false` leaves openbox out, for a test of what the
// program itself chooses: openbox moves and shrinks a window that does not
// fit the screen.
export async function startDisplay({ width = 1280, height = 1024, windowManager = true } = {}) {
  const shared = process.env.QUILLBY_TEST_DISPLAY;
  if (shared && width === 1280 && height === 1024 && windowManager) {
    return { display: shared, width, height, async stop() {} };
  }
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolveNumber, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolveNumber(text.trim());
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  if (!windowManager) {
    return { display, width, height, async stop() { await stopProcess(xvfb); } };
  }
  // openbox is started again if it dies before it manages the screen, and
  // nothing is left running when it never does, so a failed start cannot
  // keep the test process alive.
  let openbox;
  let log = '';
  const managed = async () =>
    (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env)).stdout.includes('window id');
  for (let attempt = 1; ; attempt++) {
    openbox = spawn('openbox', [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    openbox.stderr.on('data', (chunk) => {
      log = (log + chunk).slice(-2000);
    });
    // Now and then openbox ends at once with status 1 and says nothing,
    // when several start on their displays together: it is started again
    // straight away, where waiting on would take its end for a screen not
    // managed yet.
    const ended = () => openbox.exitCode !== null || openbox.signalCode !== null;
    try {
      await waitFor('openbox', async () => ended() || managed(), { timeoutMs: 30000 });
      if (ended()) throw new Error(`openbox ended with ${openbox.exitCode ?? openbox.signalCode}: ${log}`);
      break;
    } catch (error) {
      await stopProcess(openbox);
      if (attempt === 3) {
        await stopProcess(xvfb);
        throw error;
      }
    }
  }
  // On a new server the first key that xdotool sends is now and then lost:
  // an Alt+F4 just after the first window showed closed nothing in one start
  // in ten to forty, and never once a key had gone before it. A key that
  // nothing is bound to goes first.
  await run('xdotool', ['key', 'shift'], env);
  return {
    display,
    width,
    height,
    async stop() {
      await stopProcess(openbox);
      await stopProcess(xvfb);
    },
  };
}

// The environment of a program under test: the test's display and folders,
// no session bus (so the shipped program never meets another instance) and
// quiet audio plugins.
export function appEnv(display, home) {
  const env = {
    ...process.env,
    ...home.env,
    DISPLAY: display.display,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home.root, 'no-bus')}`,
    NO_AT_BRIDGE: '1',
    GST_PLUGIN_FEATURE_RANK: 'openalsink:NONE,jackaudiosink:NONE,oss4sink:NONE,osssink:NONE',
  };
  delete env.WAYLAND_DISPLAY;
  return env;
}

// Whether a name has an owner on the bus (`session` or `system`) that `env`
// reaches.
export async function busHasOwner(env, name, bus = 'session') {
  const reply = await run('gdbus', ['call', `--${bus}`, '--dest', 'org.freedesktop.DBus', '--object-path',
    '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', name], env);
  return reply.stdout.includes('true');
}

// A session bus of the caller's own, which can start only the services
// given here (name -> command line), never one installed on the machine: its
// configuration names no system service folder, so a test of "no server"
// cannot wake a daemon that happens to be installed. `env` reaches it.
export async function startBus({ services = {} } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'quillby-bus-'));
  const serviceDir = join(root, 'services');
  mkdirSync(serviceDir);
  for (const [name, command] of Object.entries(services)) {
    writeFileSync(join(serviceDir, `${name}.service`), `[D-BUS Service]\nName=${name}\nExec=${command}\n`);
  }
  const config = join(root, 'bus.conf');
  writeFileSync(config, `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=${root}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>${serviceDir}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`);
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    const address = await new Promise((resolveAddress, reject) => {
      let text = '';
      daemon.stdout.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolveAddress(text.trim());
      });
      daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
    });
    return {
      address,
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
      async stop() {
        await stopProcess(daemon);
        rmSync(root, { recursive: true, force: true });
      },
    };
  } catch (error) {
    rmSync(root, { recursive: true, force: true });
    throw error;
  }
}

export class WebDriverError extends Error {}

// One WebKitWebDriver process and the sessions it runs.
export class Driver {
  static async start(env, { cwd } = {}) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`], { env, cwd, stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.on('data', (chunk) => {
      log = (log + chunk).slice(-4000);
    });
    const driver = new Driver(child, `http://127.0.0.1:${port}`, () => log);
    await waitFor('WebKitWebDriver', async () => (await driver.request('GET', '/status')).ready === true);
    return driver;
  }

  constructor(child, base, log) {
    this.child = child;
    this.base = base;
    this.log = log;
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(30000),
    });
    const reply = await response.json();
    if (!response.ok) {
      const { error, message } = reply.value ?? {};
      throw new WebDriverError(`${method} ${path}: ${error} ${message}`);
    }
    return reply.value;
  }

  async newSession(binary, args = []) {
    requireProgram(binary);
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    return new Session(this, value.sessionId);
  }

  // The browser processes this driver started.
  browserPids() {
    return childrenOf(this.child.pid).map((c) => c.pid);
  }

  async stop() {
    // A program that a failed test left open would keep its test file from
    // ever ending.
    const programs = this.browserPids();
    await stopProcess(this.child);
    for (const pid of programs) {
      if (!isRunning(pid)) continue;
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Gone in the meantime.
      }
    }
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  command(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  title() {
    return this.command('GET', '/title');
  }

  script(source, args = []) {
    return this.command('POST', '/execute/sync', { script: source, args });
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  async find(css) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: css });
    return Object.values(value)[0];
  }

  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  text(element) {
    return this.command('GET', `/element/${element}/text`);
  }

  async pressKey(key) {
    await this.command('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
    });
    await this.command('DELETE', '/actions');
  }

  async waitForUi(timeoutMs = 20000) {
    try {
      await waitFor(
        'the UI to mount into #root',
        () => this.script("const r = document.getElementById('root'); return r !== null && r.children.length > 0;"),
        { timeoutMs },
      );
    } catch (error) {
      // A start that shows no page mostly says why: a start problem's
      // dialog stands where the page would be.
      const said = this.driver.log().trim().split('\n').slice(-5).join('\n');
      if (said) error.message += `; the program's log ends:\n${said}`;
      throw error;
    }
  }

  async delete() {
    await this.driver.request('DELETE', `/session/${this.id}`);
  }
}

// Starts the page again on these settings, and counts in `window.__heard`
// the messages of `type` it hears from the shell after that, so that a test
// knows when one has arrived.
export async function restartPageWith(session, settings, type) {
  await session.script(
    'window.__leaving = true; localStorage.setItem("quillby-settings", arguments[0]); location.reload();',
    [JSON.stringify(settings)],
  );
  await waitFor('the page to start again', () =>
    session.script("return !window.__leaving && document.querySelectorAll('#root .crt-screen').length === 1;"));
  await session.script(`
    window.__heard = 0;
    const counted = arguments[0];
    const hear = window.quillbyShell;
    window.quillbyShell = (type, body) => { if (type === counted) window.__heard++; return hear(type, body); };`, [type]);
}

// Fills the file system under a folder to the last byte, with the file at
// `path`; `remove()` frees the space again.
export function fillDisk(path) {
  const fd = openSync(path, 'w');
  const chunk = Buffer.alloc(64 * 1024);
  try {
    for (let size = chunk.length; size > 0; ) {
      try {
        writeSync(fd, chunk, 0, size);
      } catch (error) {
        if (error.code !== 'ENOSPC') throw error;
        size >>= 1;
      }
    }
  } finally {
    closeSync(fd);
  }
  return { remove: async () => rmSync(path, { force: true }) };
}

// The page's SQLite store in a home.
export function storePath(home) {
  return join(home.env.XDG_DATA_HOME, 'quillby', 'localstorage', 'quillby_app_0.localstorage');
}

// An entry as the store file holds it ('' when absent), read without
// taking the store from WebKit.
export async function storedEntry(path, key) {
  const read = await run('/usr/bin/python3', [
    '-c',
    'import sqlite3, sys\n' +
      "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True, timeout=5)\n" +
      "row = c.execute('SELECT value FROM ItemTable WHERE key = ?', (sys.argv[2],)).fetchone()\n" +
      "print(row[0].decode('utf-16-le') if row else '')\n",
    path,
    key,
  ]);
  if (read.code !== 0) throw new Error(`the store could not be read: ${read.stderr}`);
  return read.stdout.trim();
}

// Sets entries in the page's local storage behind the page's back, as a
// test's setup does, and waits until the store on disk holds them. WebKit's storage
// process commits a while after a write, and the program's end waits only
// for the page's own writes, which the page marks: an entry set behind the
// page's back was lost so when the program closed at once on a loaded
// machine.
export async function storeEntries(session, home, entries) {
  await session.script('for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);', [entries]);
  for (const [key, value] of Object.entries(entries)) {
    await waitFor(`${key} in the store on disk`, async () => existsSync(storePath(home)) && (await storedEntry(storePath(home), key)) === value);
  }
}

// Another program holding a lock on the page's SQLite store until released,
// as a second program using it would: `take` are the statements that take
// the lock, `onRelease` those it runs as it lets go.
export async function holdStoreLock(path, { connect = 'isolation_level=None', take, onRelease = [] }) {
  const statements = (list) => list.map((sql) => `c.execute('${sql}')\n`).join('');
  const holder = spawn(
    '/usr/bin/python3',
    [
      '-c',
      'import sqlite3, sys\n' +
        `c = sqlite3.connect(sys.argv[1], ${connect})\n` +
        statements(take) +
        "c.execute('SELECT count(*) FROM ItemTable').fetchall()\n" +
        "print('held', flush=True)\n" +
        'sys.stdin.read()\n' +
        statements(onRelease),
      path,
    ],
    { stdio: ['pipe', 'pipe', 'inherit'] },
  );
  let out = '';
  holder.stdout.on('data', (chunk) => {
    out += chunk;
  });
  await waitFor('the lock to be held', () => {
    if (holder.exitCode !== null) throw new Error('the lock holder ended');
    return out.includes('held');
  });
  return {
    async release() {
      holder.stdin.end();
      await exitOf(holder);
    },
  };
}

// What a test starts and must undo: homes, programs, drivers, sessions,
// buses and any other cleanup, undone the latest first, each even when an
// earlier one fails, and the display, where there is one, last.
function fixtureSet() {
  const undo = [];
  const fixtures = {
    display: null,
    cleanup(step) {
      undo.push(step);
    },
    home() {
      const home = makeHome();
      undo.push(() => home.remove());
      return home;
    },
    // A program on the display, killed at the end if still running.
    launch(binary, args = [], options = {}) {
      requireProgram(binary);
      const started = spawnCapturing(binary, args, options);
      undo.push(() => stopProcess(started.child, 'SIGKILL'));
      return started;
    },
    async driver(env, options) {
      const driver = await Driver.start(env, options);
      undo.push(() => driver.stop());
      return driver;
    },
    // A session that is ended at the end if the test has not.
    async session(driver, binary, args) {
      const session = await driver.newSession(binary, args);
      undo.push(() => session.delete().catch(() => {}));
      return session;
    },
    // The automation build in a driver of its own, its page showing.
    async app(env, options) {
      const driver = await fixtures.driver(env, options);
      const session = await fixtures.session(driver, automationBinary);
      await session.waitForUi();
      return { driver, session };
    },
    async bus(options) {
      const bus = await startBus(options);
      undo.push(() => bus.stop());
      return bus;
    },
    // An empty tmpfs on a folder (made if missing), unmounted at the end;
    // false, with test `t` skipped, where mounting is not allowed here.
    async tmpfs(folder, mountOptions, t) {
      mkdirSync(folder, { recursive: true });
      const mounted = await run('mount', ['-t', 'tmpfs', '-o', mountOptions, 'tmpfs', folder]);
      if (mounted.code !== 0) {
        t.skip(`mounting a tmpfs is not allowed here: ${mounted.stderr.trim()}`);
        return false;
      }
      undo.push(() => run('umount', ['-l', folder]));
      return true;
    },
  };
  async function undoAll() {
    let failure;
    const steps = undo.splice(0).reverse();
    const { display } = fixtures;
    if (display) steps.push(() => display.stop());
    fixtures.display = null;
    for (const step of steps) {
      try {
        await step();
      } catch (error) {
        failure ??= error;
      }
    }
    if (failure) throw failure;
  }
  return { fixtures, undoAll };
}

// The fixtures of one describe block: its before hook starts the display,
// its after hook undoes what the tests started.
export function windowFixtures(displayOptions) {
  const { fixtures, undoAll } = fixtureSet();
  before(async () => {
    fixtures.display = await startDisplay(displayOptions);
  });
  after(undoAll);
  return fixtures;
}

// The fixtures of a script that is not a test (the bench): `work` gets them
// on a display started now, and what it started is undone after it.
export async function withFixtures(work, displayOptions) {
  const { fixtures, undoAll } = fixtureSet();
  try {
    fixtures.display = await startDisplay(displayOptions);
    return await work(fixtures);
  } finally {
    await undoAll();
  }
}

// The fixtures of one test `t`, on a display started now and stopped with
// the rest when the test ends.
export async function testFixtures(t, displayOptions) {
  const { fixtures, undoAll } = fixtureSet();
  t.after(undoAll);
  fixtures.display = await startDisplay(displayOptions);
  return fixtures;
}
