// When the page's web process dies, the window loads the page again and
// shows the stored records; a page that keeps dying is given up with a
// message instead of a loop.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// The web process that renders the page: a child of the program, whose
// name the kernel cuts to 15 characters.
function webProcessOf(shellPid) {
  const found = h.childrenOf(shellPid).find((c) => c.comm.startsWith('WebKitWebProces') && h.isRunning(c.pid));
  return found?.pid ?? null;
}

describe('a crashed page', { skip: skip ?? false, timeout: 240000 }, () => {
  const fx = h.windowFixtures();
  let home;
  let app;
  let inspectorPort;

  before(() => {
    home = fx.home();
  });

  // A driver session on the running program. The driver drops its session
  // when the page crashes, so each look at the page after a crash attaches
  // anew through the program's inspector port.
  async function attach() {
    const port = await h.freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`, `--target=127.0.0.1:${inspectorPort}`], {
      env: h.appEnv(fx.display, home),
      stdio: 'ignore',
    });
    const driver = new h.Driver(child, `http://127.0.0.1:${port}`, () => '');
    fx.cleanup(() => driver.stop());
    try {
      await h.waitFor('WebKitWebDriver', async () => (await driver.request('GET', '/status')).ready === true);
      const value = await driver.request('POST', '/session', { capabilities: { alwaysMatch: {} } });
      return { driver, session: new h.Session(driver, value.sessionId) };
    } catch (error) {
      await driver.stop();
      throw error;
    }
  }

  const statsShown = (session) => session.script("return document.querySelector('.stats-row')?.innerText ?? '';");

  // Waits until a session attached afresh sees the stats stored before.
  function storedStatsShown(what) {
    return h.waitFor(
      what,
      async () => {
        const { driver, session } = await attach();
        try {
          return (await statsShown(session)).includes('57');
        } finally {
          await driver.stop();
        }
      },
      { timeoutMs: 20000, intervalMs: 500 },
    );
  }

  test('comes back with the stored stats after its web process is killed, and stops after a few', async () => {
    h.requireProgram(h.automationBinary);
    inspectorPort = await h.freePort();
    const env = { ...h.appEnv(fx.display, home), WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` };
    app = spawn(h.automationBinary, [], { env, stdio: 'ignore' });
    fx.cleanup(() => h.stopProcess(app, 'SIGKILL'));
    await h.windowNamed(env, 'Quillby', { pid: app.pid });

    const first = await attach();
    await first.session.waitForUi();
    // The page read the stats at start; what it shows next comes from the store.
    await first.session.script("localStorage.setItem('quillby-stats', arguments[0]);", [
      JSON.stringify({ streak: 4, best: 9, totalSessions: 57 }),
    ]);
    assert.ok(!(await statsShown(first.session)).includes('57'));

    const killed = await h.waitFor('the web process', () => webProcessOf(app.pid));
    process.kill(killed, 'SIGKILL');
    await first.driver.stop();
    await storedStatsShown('the stored stats on screen again');
    assert.ok(h.isRunning(app.pid));

    // Three reloads within a minute are allowed; the next crash is given up.
    // Each process is killed once its page is up: WebKit itself aborts the
    // program when a web process dies while the next one is being launched.
    let last = killed;
    for (let crash = 2; crash <= 4; crash++) {
      const pid = await h.waitFor('a new web process', () => {
        const found = webProcessOf(app.pid);
        return found !== last ? found : null;
      });
      await storedStatsShown('the page to be up again');
      process.kill(pid, 'SIGKILL');
      last = pid;
    }
    await h.windowNamed(env, 'Quillby stopped', { pid: app.pid });
    assert.ok(h.isRunning(app.pid), 'the window stays open');
    assert.equal(webProcessOf(app.pid), null, 'no page was loaded again');
    app.kill('SIGTERM');
    assert.deepEqual(await h.exitOf(app), { code: 0, signal: null });
  });
});
