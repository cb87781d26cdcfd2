// The shipped program run directly: its window, how it ends and how it
// reports a failure at start.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('shipped program', { skip: skip ?? false, timeout: 180000 }, () => {
  const fx = h.windowFixtures();

  function launch(envChanges = {}) {
    const home = fx.home();
    const env = { ...h.appEnv(fx.display, home), ...envChanges };
    for (const [key, value] of Object.entries(envChanges)) if (value === undefined) delete env[key];
    return { ...fx.launch(h.shippedBinary, [], { env, stdout: 'drain' }), env, home };
  }

  const windowOf = (app) => h.windowNamed(app.env, 'Quillby', { pid: app.child.pid });

  test('shows a centred window with the cat icon and its size limits; SIGTERM ends it with status 0', async () => {
    const app = launch();
    const id = await windowOf(app);
    const props = (await h.run('xprop', ['-id', id, 'WM_NORMAL_HINTS', '_NET_WM_ICON', 'WM_NAME', '_NET_WM_NAME'], app.env)).stdout;
    assert.match(props, /program specified minimum size: 400 by 680/);
    assert.match(props, /Icon \(32 x 32\)/);
    assert.match(props, /_NET_WM_NAME\(UTF8_STRING\) = "Quillby"/);
    const geometry = (await h.run('xwininfo', ['-id', id], app.env)).stdout;
    assert.match(geometry, /Width: 480/);
    assert.match(geometry, /Height: 800/);
    const x = Number(/Absolute upper-left X:\s+(\d+)/.exec(geometry)[1]);
    assert.ok(Math.abs(x - (fx.display.width - 480) / 2) <= 2, `x ${x}`);
    app.child.kill('SIGTERM');
    assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
  });

  test('closing the window ends the process with status 0', async () => {
    const app = launch();
    const id = await windowOf(app);
    // Openbox closes the active window on Alt+F4 through WM_DELETE_WINDOW,
    // as its close button does.
    await h.run('xdotool', ['windowactivate', '--sync', id], app.env);
    await h.run('xdotool', ['key', '--clearmodifiers', 'alt+F4'], app.env);
    assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
    assert.equal(app.stderr(), '');
  });

  test('SIGINT ends the process with status 0', async () => {
    const app = launch();
    await windowOf(app);
    app.child.kill('SIGINT');
    assert.deepEqual(await h.exitOf(app.child), { code: 0, signal: null });
  });

  test('a web data folder that cannot be made fails the start with 101, in a dialog too', async () => {
    const scratch = fx.home();
    const blocker = join(scratch.root, 'not-a-folder');
    writeFileSync(blocker, '');
    const app = launch({ XDG_DATA_HOME: blocker });
    // Said in the "Quillby cannot start" dialog too; the start ends once it is closed.
    const dialog = await h.windowNamed(app.env, 'Quillby cannot start', { pid: app.child.pid });
    assert.match(app.stderr(), /^Failed to setup app: unable to create the folder .*not-a-folder\/quillby: /m);
    await h.run('xdotool', ['windowactivate', '--sync', dialog], app.env);
    await h.run('xdotool', ['key', '--clearmodifiers', 'Return'], app.env);
    assert.deepEqual(await h.exitOf(app.child), { code: 101, signal: null });
  });

  test('no display fails the start with 101', async () => {
    const app = launch({ DISPLAY: undefined, WAYLAND_DISPLAY: undefined });
    assert.deepEqual(await h.exitOf(app.child), { code: 101, signal: null });
    assert.match(app.stderr(), /error while running the Quillby application/);
  });
});
