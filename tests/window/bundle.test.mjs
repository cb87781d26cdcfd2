// The UI is compiled into the program: a copy of it far from the source tree
// and its dist/ folder still shows the app.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from './window_harness.mjs';

const skip = h.skipReason();

describe('embedded UI bundle', { skip: skip ?? false, timeout: 120000 }, () => {
  const fx = h.windowFixtures();
  let driver;
  let binary;

  before(async () => {
    const home = fx.home();
    binary = join(home.root, 'quillby-automation');
    h.requireProgram(h.automationBinary);
    copyFileSync(h.automationBinary, binary);
    driver = await fx.driver(h.appEnv(fx.display, home), { cwd: home.root });
  });

  test('the program holds no path to the dist folder', () => {
    const bytes = readFileSync(h.automationBinary);
    assert.equal(bytes.indexOf(Buffer.from(`${h.distDir}/`)), -1);
    assert.equal(bytes.indexOf(Buffer.from(h.distDir + '\0')), -1);
  });

  test('a copy in another folder shows the app from its own bundle', async () => {
    const session = await fx.session(driver, binary);
    await session.waitForUi();
    assert.equal(await session.title(), 'Quillby');
    const page = await session.script(`return {
      href: location.href,
      module: [...document.scripts].some((s) => s.type === 'module'),
      sheets: document.styleSheets.length,
    };`);
    assert.equal(page.href, 'quillby://app/index.html');
    assert.ok(page.module, 'the module script ran');
    assert.ok(page.sheets >= 1, 'the stylesheet loaded');
    // The script the document names comes back byte for byte as it was built.
    const built = readFileSync(join(h.distDir, 'index.html'), 'utf8');
    const src = /<script[^>]*type="module"[^>]*src="([^"]+)"/.exec(built)?.[1];
    assert.ok(src, 'the document names a module script');
    const served = await session.script(
      'return fetch(arguments[0]).then(async (r) => ({ type: r.headers.get("content-type"), text: await r.text() }));',
      [src],
    );
    assert.equal(served.type, 'text/javascript');
    assert.equal(served.text, readFileSync(join(h.distDir, src.replace(/^\//, '')), 'utf8'));
  });
});
