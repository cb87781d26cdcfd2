import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screen, minutes, servedApp } from './harness.mjs';

const withApp = servedApp();
const { text, clock, label, buttons, fillWidth, stats, activeTab } = screen;

test('first start with an empty store', async () => {
  await withApp({}, async (page) => {
    assert.equal(await label(page), 'READY?');
    assert.equal(await page.locator('.phase-label').getAttribute('data-phase'), 'ready');
    assert.equal(await page.locator('.phase-label').evaluate((e) => getComputedStyle(e).color), 'rgb(185, 246, 200)');
    assert.equal(await clock(page), '25:00');
    assert.equal(await fillWidth(page), '0%');
    assert.deepEqual(await buttons(page), ['START', 'RESET']);
    assert.equal(await page.locator('.controls button').first().getAttribute('class'), 'btn btn-primary');
    assert.equal(await page.locator('.controls button').last().getAttribute('class'), 'btn btn-ghost');
    assert.deepEqual(await page.locator('.stat-label').allTextContents(), ['STREAK', 'BEST', 'TOTAL']);
    assert.deepEqual(await stats(page), ['0', '0', '0']);
    assert.equal(await text(page, '.mute-btn'), '\u266a on');
    assert.equal(await page.locator('.mute-btn').getAttribute('aria-label'), 'toggle sound');
    assert.deepEqual(await page.locator('.view-tabs .tab-btn').allTextContents(), ['TIMER', 'ROOM', 'HISTORY']);
    assert.equal(await activeTab(page), 'TIMER');
    assert.equal(await text(page, 'h1.title'), 'QUILLBY');
    assert.equal(await text(page, '.shortcut-hint'), 'SPACE start/pause \u00b7 R reset \u00b7 1/2/3 switch tabs \u00b7 M sound');
    assert.equal(await page.title(), 'Quillby');
    assert.equal(
      await page.evaluate(() => localStorage.getItem('quillby-stats')),
      '{"streak":0,"best":0,"totalSessions":0}',
    );
    // The timer tab's elements stand directly in the screen, in order.
    assert.deepEqual(
      await page.locator('.crt-screen > *').evaluateAll((els) => els.map((e) => e.className)),
      ['screen-shade', 'scanlines', 'vignette', 'header-row', 'view-tabs', 'phase-label', 'cat-stage', 'change-cat-btn',
        'timer-display', 'progress-track', 'intent-row', 'controls', 'stats-row', 'shortcut-hint'],
    );
    assert.equal(await page.locator('.scanlines').getAttribute('aria-hidden'), 'true');
  });
});

test('SPACE starts, pauses and resumes; auto-repeat acts again; its default is suppressed', async () => {
  await withApp({}, async (page) => {
    // A focused button must not be pressed by SPACE as well.
    await page.locator('.mute-btn').focus();
    await page.keyboard.press(' ');
    assert.deepEqual(await buttons(page), ['PAUSE', 'RESET', '+1']);
    assert.equal(await label(page), 'FOCUS');
    assert.equal(await text(page, '.mute-btn'), '\u266a on');
    await page.clock.runFor(3000);
    await page.keyboard.press(' ');
    assert.deepEqual(await buttons(page), ['RESUME', 'RESET', '+1']);
    assert.equal(await page.locator('.controls button').first().getAttribute('class'), 'btn btn-primary');
    await page.clock.runFor(5000);
    assert.equal(await clock(page), '24:57');
    await page.keyboard.press(' ');
    assert.deepEqual(await buttons(page), ['PAUSE', 'RESET', '+1']);
    // Held down, the key repeats and every repeat acts.
    await page.keyboard.down(' ');
    await page.keyboard.down(' ');
    await page.keyboard.up(' ');
    assert.deepEqual(await buttons(page), ['PAUSE', 'RESET', '+1']);
  });
});

test('R and Shift+R reset; a reset after a second abandons the streak', async () => {
  await withApp({ storage: { 'quillby-stats': '{"streak":3,"best":5,"totalSessions":7}' } }, async (page) => {
    assert.deepEqual(await stats(page), ['3', '5', '7']);
    await page.keyboard.press(' ');
    await page.keyboard.press('r');  // before the first tick: no abandon
    assert.deepEqual(await stats(page), ['3', '5', '7']);
    assert.equal(await label(page), 'READY?');
    await page.keyboard.press(' ');
    await page.clock.runFor(2000);
    await page.keyboard.press('Shift+R');
    assert.equal(await label(page), 'READY?');
    assert.equal(await clock(page), '25:00');
    assert.deepEqual(await stats(page), ['0', '5', '7']);
    assert.equal(
      await page.evaluate(() => localStorage.getItem('quillby-stats')),
      '{"streak":0,"best":5,"totalSessions":7}',
    );
  });
});

test('keys 1, 2 and 3 switch tabs and the countdown runs on in another tab', async () => {
  await withApp({}, async (page) => {
    await page.getByRole('button', { name: 'START' }).click();
    await page.keyboard.press('2');
    assert.equal(await activeTab(page), 'ROOM');
    assert.equal(await page.locator('.timer-display').count(), 0);
    assert.equal(await page.locator('.room-view').count(), 1);
    await page.keyboard.press('3');
    assert.equal(await activeTab(page), 'HISTORY');
    assert.equal(await page.locator('.room-view').count(), 0);
    await page.clock.fastForward(minutes(25));
    // SPACE drives the timer from any tab.
    await page.keyboard.press(' ');
    await page.locator('.tab-btn', { hasText: 'TIMER' }).click();
    assert.equal(await activeTab(page), 'TIMER');
    assert.equal(await label(page), 'BREAK');
    assert.equal(await clock(page), '05:00');
    assert.deepEqual(await buttons(page), ['RESUME', 'RESET', '+1']);
    assert.deepEqual(await stats(page), ['1', '1', '1']);
    await page.keyboard.press('1');
    assert.equal(await activeTab(page), 'TIMER');
  });
});

// "The bar fills over each phase and the fourth break is the long one"
// reads a rule of the app through the page: it moved to
// tests/ui/app_phases_test.cpp.

// A second moves the bar by a fraction of a pixel: it steps there. A reset
// and a new phase move it across the track, and those glide.
test('the bar glides a reset and a new phase and steps by the second', async () => {
  await withApp({}, async (page) => {
    await page.evaluate(() => {
      window.glides = [];
      document.addEventListener('transitionrun', (e) => {
        if (e.target.classList.contains('progress-fill')) window.glides.push(`${e.propertyName} to ${e.target.style.width}`);
      });
    });
    // Reading the computed width settles the style the browser starts the
    // next transition from; the events come with the next frame.
    const settle = () => page.locator('.progress-fill').evaluate((e) => getComputedStyle(e).width);
    // The glides once more than `count` have come, or once ten of the
    // browser's frames went by without one. The clock fakes animation
    // frames; a resize observer reports in each real frame, after the
    // frame's transition events.
    const glidesAfterFrames = async (count) => {
      for (let i = 0; i < 10; i++) {
        const seen = await page.evaluate(() => window.glides);
        if (seen.length > count) return seen;
        await page.evaluate(() => new Promise((resolve) => {
          const observer = new ResizeObserver(() => {
            observer.disconnect();
            resolve();
          });
          observer.observe(document.documentElement);
        }));
      }
      return page.evaluate(() => window.glides);
    };
    await page.keyboard.press(' ');
    for (let second = 0; second < 3; second++) {
      await page.clock.runFor(1000);
      await settle();
    }
    await page.clock.runFor(minutes(10) - 3000);
    await settle();
    assert.equal(await fillWidth(page), '40%');
    assert.deepEqual(await glidesAfterFrames(0), []);
    await page.keyboard.press('r');
    assert.deepEqual(await glidesAfterFrames(0), ['width to 0%']);
    await page.keyboard.press(' ');
    await page.clock.runFor(minutes(25) - 1000);
    await settle();
    await page.clock.runFor(1000);
    assert.equal(await label(page), 'BREAK');
    assert.deepEqual(await glidesAfterFrames(1), ['width to 0%', 'width to 0%']);
    await settle();
    await page.clock.runFor(1000);
    await settle();
    assert.equal(await fillWidth(page), '0.333333%');
    assert.deepEqual(await glidesAfterFrames(2), ['width to 0%', 'width to 0%']);
  });
});

test('keys typed into a text entry are ignored', async () => {
  await withApp({}, async (page) => {
    await page.evaluate(() => {
      const input = document.createElement('input');
      input.id = 'probe';
      document.body.append(input);
      const area = document.createElement('div');
      area.id = 'editable';
      area.contentEditable = 'true';
      document.body.append(area);
    });
    await page.locator('#probe').focus();
    await page.keyboard.type(' r2');
    assert.equal(await page.locator('#probe').inputValue(), ' r2');
    await page.locator('#editable').focus();
    await page.keyboard.type(' 3');
    assert.equal(await label(page), 'READY?');
    assert.equal(await activeTab(page), 'TIMER');
  });
});

test('a tick writes only the clock text and the bar width', async () => {
  await withApp({}, async (page) => {
    await page.keyboard.press(' ');
    // Up to just before the first tick, before the mouse's first move, so
    // that the cat's frame steps and the mouse's glides, which a tick draws
    // along when they fall together, stay out of what is observed.
    await page.clock.runFor(999);
    await page.evaluate(() => {
      window.mutations = [];
      new MutationObserver((list) => {
        for (const m of list) {
          const target = m.target.nodeType === 1 ? m.target : m.target.parentElement;
          window.mutations.push(`${m.type}:${target.className}:${m.attributeName ?? ''}`);
        }
      }).observe(document.getElementById('root'), {
        subtree: true, childList: true, attributes: true, characterData: true,
      });
    });
    await page.clock.runFor(1);
    const seen = await page.evaluate(() => window.mutations);
    assert.deepEqual([...new Set(seen)].sort(), ['attributes:progress-fill:style', 'childList:timer-display:']);
    assert.equal(await clock(page), '24:59');
  });
});

test('the mute button flips its text and nothing else', async () => {
  await withApp({}, async (page) => {
    const before = await page.locator('.crt-screen').evaluate((e) => e.outerHTML);
    await page.locator('.mute-btn').click();
    assert.equal(await text(page, '.mute-btn'), '\u266a off');
    const after = await page.locator('.crt-screen').evaluate((e) => e.outerHTML);
    assert.equal(after.replace('\u266a off', '\u266a on'), before);
    await page.locator('.mute-btn').click();
    assert.equal(await text(page, '.mute-btn'), '\u266a on');
  });
});

// "Stored counters of the wrong form are replaced by zeros" is the
// counters' own rule: tests/core/focus_timer_test.cpp reads text that is not
// JSON as zeros (StoredTextsAreReadSafely) and writes the zeros back at start
// (StoredTextIsWrittenBackAtStartWithDefaultsFilledInAndOtherMembersKept);
// the shown zeros are drawn as any counters are.

test('stored numbers are read as JavaScript reads them', async () => {
  await withApp({ storage: { 'quillby-stats': '{"streak":1e1,"best":2.0,"totalSessions":1e400}' } }, async (page) => {
    assert.deepEqual(await stats(page), ['10', '2', '0']);
    assert.equal(
      await page.evaluate(() => localStorage.getItem('quillby-stats')),
      '{"streak":10,"best":2,"totalSessions":0}',
    );
  });
});

test('a refused store leaves the counters going', async () => {
  await withApp({}, async (page, app) => {
    await app.context.addInitScript(() => {
      Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
      Storage.prototype.getItem = () => { throw new DOMException('denied', 'SecurityError'); };
    });
    await page.reload();
    await page.locator('.crt-screen').waitFor();
    await page.keyboard.press(' ');
    await page.clock.fastForward(minutes(25));
    assert.deepEqual(await stats(page), ['1', '1', '1']);
  });
});
