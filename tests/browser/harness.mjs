// Shared set-up for the browser tests: serves dist/ on loopback and opens it
// in Debian's Chromium through Playwright, with a fresh profile per test.
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const distRoot = fileURLToPath(new URL('../../dist/', import.meta.url));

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

// Opens a page on a fresh profile. With `clock`, Playwright's clock is
// installed before the page loads and paused, so time moves only when a test
// moves it. `init` runs in the page before any of its own scripts, given
// `initArg`; `path` is the page under the server's root.
export async function openApp({
  server, clock = true, storage = {}, time = new Date('2026-03-07T10:00:00'), ready = '.crt-screen',
  init = null, initArg = null, path = '',
}) {
  const profile = await mkdtemp(join(tmpdir(), 'quillby-browser-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
    viewport: { width: 480, height: 800 },
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  if (clock) {
    // Installing takes a moment of real time, so the pause lands a little
    // after the installed time rather than in its past.
    await page.clock.install({ time });
    await page.clock.pauseAt(new Date(time.getTime() + 1000));
  }
  if (init) await context.addInitScript(init, initArg);
  if (Object.keys(storage).length) {
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
    }, storage);
  }
  await page.goto(server.url + path);
  await page.locator(ready).first().waitFor();
  return {
    context,
    page,
    errors,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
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
