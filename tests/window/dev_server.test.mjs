// The development server answers by the same rules as the embedded bundle.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { makeHandler } from '../../shell/dev_server.mjs';
import { repoRoot } from './window_harness.mjs';

const fixture = join(repoRoot, 'tests', 'shell', 'fixture-dist');
const file = (path) => readFileSync(join(fixture, path), 'utf8');

describe('development server', () => {
  let server;
  let base;
  const lines = [];

  before(async () => {
    server = createServer(makeHandler(fixture, { log: (line) => lines.push(line) }));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    base = `http://127.0.0.1:${server.address().port}`;
  });

  after(() => new Promise((resolve) => server.close(resolve)));

  const cases = [
    ['/', 'index.html', 'text/html'],
    ['/index.html?x=1', 'index.html', 'text/html'],
    ['/assets/index-Fixture1.js', 'assets/index-Fixture1.js', 'text/javascript'],
    ['/assets/index-Fixture1.css', 'assets/index-Fixture1.css', 'text/css'],
    ['/favicon%2Esvg', 'favicon.svg', 'image/svg+xml'],
    ['/about', 'about.html', 'text/html'],
    ['/guide/', 'guide/index.html', 'text/html'],
    ['/room/history', 'index.html', 'text/html'],
    ['/%2E%2E/%2E%2E/etc/passwd', 'index.html', 'text/html'],
    ['/assets/..%2F..%2Findex.html%00', 'index.html', 'text/html'],
  ];
  for (const [path, expected, type] of cases) {
    test(`${path} gives ${expected} as ${type}`, async () => {
      const response = await fetch(base + path);
      assert.equal(response.status, 200);
      assert.equal(response.headers.get('content-type'), type);
      assert.equal(await response.text(), file(expected));
    });
  }

  test('announces each fallback', async () => {
    lines.length = 0;
    await fetch(`${base}/a/b`);
    assert.deepEqual(lines, [
      'Asset `/a/b` not found; fallback to /a/b.html',
      'Asset `/a/b` not found; fallback to /a/b/index.html',
      'Asset `/a/b` not found; fallback to /index.html',
    ]);
  });
});
