// Takes the screenshot that the AppStream metainfo shows, from the real
// program under a private display: a focus a few seconds in, the cat on the
// hunt. Run it with `make screenshot` after a change to the screen.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import * as h from '../tests/window/window_harness.mjs';

const out = process.argv[2] ?? join(h.repoRoot, 'packaging', 'screenshots', 'main-window.png');
const display = await h.startDisplay();
const home = h.makeHome();
let driver;
try {
  driver = await h.Driver.start(h.appEnv(display, home));
  const session = await driver.newSession(h.automationBinary);
  await session.waitForUi();
  await session.pressKey(' ');
  await delay(3500);
  const png = Buffer.from(await session.command('GET', '/screenshot'), 'base64');
  writeFileSync(out, png);
  console.log(`wrote ${out} (${png.length} bytes)`);
  await session.delete();
} finally {
  await driver?.stop();
  await display.stop();
  home.remove();
}
