import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { serveDist, openApp, withApp, minutes } from './harness.mjs';

const pages = fileURLToPath(new URL('../../build/wasm/ui/test-pages/renderer/', import.meta.url));

let pageServer;
let appServer;
before(async () => {
  pageServer = await serveDist(pages);
  appServer = await serveDist();
});
after(async () => {
  await pageServer.close();
  await appServer.close();
});

// Counts every addEventListener call the page makes, from before it loads.
const countListeners = () => {
  window.listenersAdded = 0;
  const add = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (...args) {
    window.listenersAdded++;
    return add.apply(this, args);
  };
};

test('a handler that comes and goes over 200 redraws never adds a listener', async () => {
  const app = await openApp({ server: pageServer, clock: false, ready: '.second' });
  try {
    await app.context.addInitScript(countListeners);
    await app.page.reload();
    await app.page.locator('.second').waitFor();
    const before = await app.page.evaluate(() => window.listenersAdded);
    await app.page.evaluate(() => {
      for (let i = 0; i < 200; i++) document.querySelector('.first .redraw').click();
    });
    assert.equal(await app.page.evaluate(() => window.listenersAdded), before);
    // The handler still works whenever it is there, and never when it is not.
    assert.equal(await app.page.locator('.first .toggled').textContent(), 'armed');
    await app.page.locator('.first .toggled').click();
    await app.page.locator('.first .redraw').click();
    assert.equal(await app.page.locator('.first .toggled').textContent(), 'idle');
    await app.page.locator('.first .toggled').click();
    await app.page.locator('.first .redraw').click();
    assert.equal(await app.page.locator('.first .clicks').textContent(), '1');
    // A second renderer on the page keeps its own nodes.
    await app.page.locator('.second .redraw').click();
    assert.equal(await app.page.locator('.second .toggled').textContent(), 'idle');
    assert.equal(await app.page.locator('.first .toggled').count(), 1);
    assert.equal(app.errors.length, 0, app.errors.join('; '));
  } finally {
    await app.close();
  }
});

test('a batch the page cannot read is reported loudly, not cut short quietly', async () => {
  const app = await openApp({ server: pageServer, clock: false, ready: '.second' });
  try {
    const reported = app.page.waitForEvent('pageerror', { timeout: 5000 }).catch(() => null);
    await app.page.click('.first .broken');
    await reported;
    assert.equal(await app.page.locator('.first').getAttribute('data-batch'), 'read');
    assert.match(app.errors.join('\n'), /broken DOM batch: operation 1 of 3 has the unknown code 99/);
  } finally {
    await app.close();
  }
});

test('a completed focus is drawn in exactly one redraw', async () => {
  await withApp(appServer, {}, async (page, app) => {
    await page.evaluate(() => {
      window.redraws = [];
      window.quillbyTrace = (ops) => window.redraws.push(ops);
    });
    await page.keyboard.press(' ');
    // Up to just before the last tick, so that only its redraw is counted and
    // not the cat's frame steps.
    await page.clock.runFor(minutes(25) - 1);
    assert.equal(await page.locator('.timer-display').textContent(), '00:01');
    await page.evaluate(() => { window.redraws = []; });
    await page.clock.runFor(1);
    assert.equal(await page.evaluate(() => window.redraws.length), 1);
    assert.equal(await page.locator('.phase-label').textContent(), 'BREAK');
    // A plain tick is one call: the clock and the bar, with whatever steps of
    // the sleeping cat's marks ride on it. (The break's first tick also stops
    // the bar gliding, as after any big move.)
    await page.clock.runFor(1998);
    await page.evaluate(() => { window.redraws = []; });
    await page.clock.runFor(2);
    const [writes, ...more] = await page.evaluate(() => window.redraws);
    assert.deepEqual(more, []);
    assert.ok(writes >= 2, `${writes} writes`);
  });
});
