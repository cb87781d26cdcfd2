// Shared set-up for the browser tests: serves dist/ on loopback and opens it
// in Debian's Chromium through Playwright, one browser per process, each test
// in a context reset to a fresh state (its own storage, cookies and clock).
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { extname, join, normalize, sep } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

const distRoot = fileURLToPath(new URL('../../dist/', import.meta.url));
const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const types = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

// A static server with the single-page fallback to the document.
export async function serveDist(root = distRoot) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(root) || file.endsWith(sep)) file = join(root, 'index.html');
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = join(root, 'index.html');
      body = await readFile(file);
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) };
}

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Launching Chromium takes about two seconds: the browser is launched once
// and kept. Under the test runner
// it closes when the tests of the process are done (tests/browser/run.mjs
// runs every file in one); elsewhere, when its last page
// closes.
const underTestRunner = Boolean(process.env.NODE_TEST_CONTEXT);
let browser = null;
let openContexts = 0;

function sharedBrowser() {
  browser ??= chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: chromiumArgs });
  return browser;
}

async function closeBrowser() {
  const closing = browser;
  browser = null;
  if (closing) await (await closing).close();
}

if (underTestRunner) after(closeBrowser);

// Opens a page in a fresh (or freshly reset) context. With `clock`, Playwright's clock is
// installed before the page loads and paused, so time moves only when a test
// moves it. `init` runs in the page before any of its own scripts, given
// `initArg`; `path` is the page under the server's root. With
// `reducedMotion`, the page is asked for reduced motion: the cat then stands
// still and a focus fires some 1,500 timers instead of 6,900. Virtual time is
// not free: each timer costs the page's process about half a millisecond,
// so a test whose subject is not the cat runs its long phases this way.
export async function openApp({
  server, clock = true, storage = {}, time = new Date('2026-03-07T10:00:00'), ready = '.crt-screen',
  init = null, initArg = null, path = '', reducedMotion = false,
}) {
  const { context, release } = await takeContext(clock, {
    viewport: { width: 480, height: 800 },
    ...(reducedMotion ? { reducedMotion: 'reduce' } : {}),
  });
  openContexts++;
  const page = context.pages()[0] ?? await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (clock) {
    // The installed clock runs in real time until the pause, which must not
    // land in its past: on a busy machine installing alone can take seconds.
    // No page is loaded yet, so nothing runs in the minute skipped.
    await page.clock.install({ time: new Date(time.getTime() - 60000) });
    await page.clock.pauseAt(new Date(time.getTime() + 1000));
  }
  if (init) await context.addInitScript(init, initArg);
  if (Object.keys(storage).length) {
    // Seeds once per open, not on the reloads a test makes.
    await context.addInitScript(([entries, token]) => {
      if (sessionStorage.getItem('seeded') === token) return;
      sessionStorage.setItem('seeded', token);
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, [storage, String(++seedings)]);
  }
  await page.goto(server.url + path);
  await page.locator(ready).first().waitFor();
  return {
    context,
    page,
    errors,
    async close() {
      await release();
      if (--openContexts === 0 && !underTestRunner) await closeBrowser();
    },
  };
}

let seedings = 0;

// A new context costs about 1.4 s of CPU (the browser's side of a new
// profile, a page process, and loading the page into it); resetting a used
// one costs a fraction of that. So one context is kept and reset between
// tests, the way Playwright's own test runner reuses one (through the same
// internal calls, `_newContextForReuse` and `_disconnectFromReusedContext`,
// of the pinned playwright-core): the reset goes to
// about:blank, removes the clock, clears the storage of every origin the
// context visited (local, session, IndexedDB), and restores the viewport and
// media emulation. The init scripts a test added are removed here. Only one
// test at a time holds it; a second page open at once gets a context of its
// own.
let reusedBusy = false;

async function takeContext(clock, options) {
  const owner = await sharedBrowser();
  if (reusedBusy) {
    const context = await owner.newContext(options);
    return { context, release: () => context.close() };
  }
  reusedBusy = true;
  const context = await owner._newContextForReuse(options);
  const scripts = [];
  const addInitScript = context.addInitScript.bind(context);
  context.addInitScript = async (...args) => {
    const script = await addInitScript(...args);
    scripts.push(script);
    return script;
  };
  return {
    context,
    async release() {
      try {
        for (const script of scripts) await script.dispose();
        // Left paused, the clock is resumed by the disconnect without
        // waiting, and the init script that records it can land after the
        // reset has removed the clock: the next page then fails in it.
        if (clock) await context.pages()[0]?.clock.resume().catch(() => {});
        await owner._disconnectFromReusedContext('the test closed its page');
      } finally {
        reusedBusy = false;
      }
    },
  };
}

export const minutes = (n) => n * 60 * 1000;

// Runs a test body against a fresh page and checks that the page threw
// nothing along the way.
export async function withApp(server, options, body) {
  const app = await openApp({ server, ...options });
  try {
    await body(app.page, app);
    if (app.errors.length) throw new Error(`page errors: ${app.errors.join('; ')}`);
  } finally {
    await app.close();
  }
}

// The app served from dist/ for the tests of one file, from before the first
// to after the last: `withApp` for that server.
export function servedApp() {
  let server;
  before(async () => {
    server = await serveDist();
  });
  after(() => server.close());
  return (options, body) => withApp(server, options, body);
}

// What axe-core finds on the page as it is now, one text for each rule
// broken with the elements that break it. The WCAG A and AA rules. The mute
// button's name, "toggle sound", is the product's own while its text shows
// the state, so the rule that wants the name to contain the text is left
// out. Under the real clock only: axe-core waits on timers of its own.
export async function axeViolations(page) {
  await page.addScriptTag({ path: axePath });
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
    rules: { 'label-content-name-mismatch': { enabled: false } },
  }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// What the main screen shows, read the way a user sees it.
export const screen = {
  text: (page, selector) => page.locator(selector).first().textContent(),
  clock: (page) => screen.text(page, '.timer-display'),
  label: (page) => screen.text(page, '.phase-label'),
  buttons: (page) => page.locator('.controls button').allTextContents(),
  fillWidth: (page) => page.locator('.progress-fill').evaluate((e) => e.style.width),
  stats: (page) => page.locator('.stat-value').allTextContents(),
  activeTab: (page) => screen.text(page, '.tab-btn-active'),
  stored: (page, key) => page.evaluate((k) => localStorage.getItem(k), key),
};
