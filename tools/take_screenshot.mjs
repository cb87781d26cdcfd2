// Takes the screenshot that the AppStream metainfo shows, from the real
// program under a private display: a focus a few seconds in, the cat on the
// hunt. Run it with `make screenshot` after a change to the screen.
//
// WebKitWebDriver's screenshot times out on some screens (the HISTORY tab,
// for one) while the page goes on answering; for those, take the X screen
// with ImageMagick (`import -window root`) under the same display instead.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import * as h from '../tests/window/window_harness.mjs';

const out = process.argv[2] ?? join(h.repoRoot, 'packaging', 'screenshots', 'main-window.png');

// What the picture must show before it is taken.
const scene = `
  const clock = document.querySelector('.timer-display')?.textContent;
  const cat = document.querySelector('.cat-sprite-wrap');
  const mouse = document.querySelector('.mouse-wrap');
  const box = (e) => e ? e.getBoundingClientRect() : null;
  return { clock, cat: box(cat), mouse: box(mouse) };`;

const display = await h.startDisplay();
const home = h.makeHome();
let driver;
try {
  driver = await h.Driver.start(h.appEnv(display, home));
  const session = await driver.newSession(h.automationBinary);
  await session.waitForUi();
  // The WebDriver key for SPACE, as the window tests press it.
  await session.pressKey('\uE00D');
  await h.waitFor('a focus three seconds in, with the cat and the mouse on the stage', async () => {
    const now = await session.script(scene);
    return now.clock === '24:57' && now.cat?.width > 0 && now.mouse?.width > 0;
  }, { timeoutMs: 20000, intervalMs: 50 });
  const png = Buffer.from(await session.command('GET', '/screenshot'), 'base64');
  writeFileSync(out, png);
  console.log(`wrote ${out} (${png.length} bytes)`);
  await session.delete();
} finally {
  await driver?.stop();
  await display.stop();
  home.remove();
}
