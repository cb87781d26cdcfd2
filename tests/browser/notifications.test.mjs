// Desktop notifications at the end of each phase, through the page's
// standard Notification API, shown only while the user works elsewhere.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveDist, withApp as harnessWithApp, screen, minutes } from './harness.mjs';

let server;
before(async () => {
  server = await serveDist();
});
after(() => server.close());

// Stands in for the browser's Notification API and the window's focus; every
// notification the page makes is recorded in `window.shown`.
function fakeNotifications({ focused, permission }) {
  window.shown = [];
  window.permissionRequests = 0;
  document.hasFocus = () => window.pageFocused;
  window.pageFocused = focused;
  class RecordedNotification {
    constructor(title, options = {}) {
      if (RecordedNotification.permission !== 'granted') throw new TypeError('not allowed');
      window.shown.push({ title, body: options.body });
      window.icons = [...(window.icons ?? []), options.icon];
    }

    static requestPermission(callback) {
      window.permissionRequests += 1;
      RecordedNotification.permission = 'granted';
      if (callback) callback('granted');
      return Promise.resolve('granted');
    }
  }
  RecordedNotification.permission = permission;
  window.Notification = RecordedNotification;
}

// The cat plays no part here: reduced motion keeps the long phases cheap.
const withApp = (fake, options, body) =>
  harnessWithApp(server, { init: fakeNotifications, initArg: fake, reducedMotion: true, ...options }, body);
const shown = (page) => page.evaluate(() => window.shown);
const focusComplete = (minutesOfBreak) => ({ title: 'Focus complete', body: `Time for a ${minutesOfBreak}-minute break.` });
const breakOver = { title: 'Break over', body: 'Ready for the next focus.' };

test('each phase end notifies once while the page has no focus', async () => {
  await withApp({ focused: false, permission: 'granted' }, {}, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25) - 1000);
    assert.deepEqual(await shown(page), []);
    await page.clock.runFor(1000);
    assert.deepEqual(await shown(page), [focusComplete(5)]);
    await page.clock.runFor(minutes(5));
    assert.deepEqual(await shown(page), [focusComplete(5), breakOver]);
    assert.equal(await screen.label(page), 'READY?');
    await page.clock.runFor(minutes(5));
    assert.equal((await shown(page)).length, 2);
    // Each carries the app's picture, served with the page.
    const icons = await page.evaluate(() => window.icons);
    assert.equal(icons.length, 2);
    for (const icon of icons) {
      assert.match(icon, /\/favicon\.svg$/);
      assert.equal((await page.request.get(icon)).status(), 200);
    }
  });
});

// "The fourth focus of a streak announces the long break" is a rule of the
// app, not of the page: it moved to tests/ui/app_notice_test.cpp.

test('nothing is shown while the page has the focus', async () => {
  await withApp({ focused: true, permission: 'granted' }, {}, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25));
    await page.evaluate(() => {
      window.pageFocused = false;
    });
    await page.clock.runFor(minutes(5));
    assert.deepEqual(await shown(page), [breakOver]);
  });
});

test('an undecided permission is asked for, and a refused one changes nothing', async () => {
  await withApp({ focused: false, permission: 'default' }, {}, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25));
    assert.equal(await page.evaluate(() => window.permissionRequests), 1);
    assert.deepEqual(await shown(page), [focusComplete(5)]);
  });
  await withApp({ focused: false, permission: 'denied' }, {}, async (page) => {
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(30));
    assert.equal(await page.evaluate(() => window.permissionRequests), 0);
    assert.deepEqual(await shown(page), []);
    assert.equal(await screen.label(page), 'READY?');
  });
});
