// When the page's web process dies, the window loads the page again and
// shows the stored records; a page that keeps dying is given up with a
// message instead of a loop.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

// The web process that renders the page: a child of the program, whose
// name the kernel cuts to 15 characters.
function webProcessOf(shellPid) {
  const found = h.childrenOf(shellPid).find((c) => c.comm.startsWith('WebKitWebProces') && h.isRunning(c.pid));
  return found?.pid ?? null;
}

describe('a crashed page', { skip: skip ?? false, timeout: 240000 }, () => {
  let display;
  let home;
  let driver;

  before(async () => {
    display = await h.startDisplay();
    home = h.makeHome();
    driver = await h.Driver.start(h.appEnv(display, home));
  });

  after(async () => {
    await driver?.stop();
    await display?.stop();
    home?.remove();
  });

  const statsShown = (session) => session.script("return document.querySelector('.stats-row')?.innerText ?? '';");

  test('comes back with the stored stats after its web process is killed, and stops after a few', async () => {
    const session = await driver.newSession(h.automationBinary);
    await session.waitForUi();
    const [shell] = driver.browserPids();
    // The page read the stats at start; what it shows next comes from the store.
    await session.script("localStorage.setItem('quillby-stats', arguments[0]);", [
      JSON.stringify({ streak: 4, best: 9, totalSessions: 57 }),
    ]);
    assert.ok(!(await statsShown(session)).includes('57'));

    const first = await h.waitFor('the web process', () => webProcessOf(shell));
    process.kill(first, 'SIGKILL');
    await h.waitFor('the stored stats on screen again', async () => (await statsShown(session)).includes('57'), {
      timeoutMs: 20000,
    });
    assert.notEqual(webProcessOf(shell), first);
    assert.ok(h.isRunning(shell));

    // Three reloads within a minute are allowed; the next crash is given up.
    let last = first;
    for (let crash = 2; crash <= 4; crash++) {
      const pid = await h.waitFor('a new web process', () => {
        const found = webProcessOf(shell);
        return found !== last ? found : null;
      });
      process.kill(pid, 'SIGKILL');
      last = pid;
      if (crash < 4) {
        await h.waitFor('the page again', async () => (await statsShown(session)).includes('57'), { timeoutMs: 20000 });
      }
    }
    const env = h.appEnv(display, home);
    await h.windowNamed(env, 'Quillby stopped', { pid: shell });
    assert.ok(h.isRunning(shell), 'the window stays open');
    assert.equal(webProcessOf(shell), null, 'no page was loaded again');
    await session.delete().catch(() => {});
  });
});
