// Development server for the window of a -DQUILLBY_DEV_SERVER=ON build:
// serves dist/ on localhost:5173 by the same rules as the embedded bundle
// (query and fragment ignored, one trailing "/" dropped, percent-decoding,
// then the path, path.html, path/index.html and finally the document), and
// reads every file afresh so that a rebuilt UI shows on reload.
//   node shell/dev_server.mjs [--dist <folder>] [--port <port>]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const contentTypes = new Map([
  ['html', 'text/html'], ['htm', 'text/html'],
  ['js', 'text/javascript'], ['mjs', 'text/javascript'],
  ['css', 'text/css'], ['svg', 'image/svg+xml'],
  ['woff2', 'font/woff2'], ['woff', 'font/woff'], ['ttf', 'font/ttf'], ['otf', 'font/otf'],
  ['png', 'image/png'], ['jpg', 'image/jpeg'], ['jpeg', 'image/jpeg'], ['gif', 'image/gif'],
  ['webp', 'image/webp'], ['ico', 'image/x-icon'],
  ['json', 'application/json'], ['map', 'application/json'], ['wasm', 'application/wasm'],
  ['txt', 'text/plain'], ['mp3', 'audio/mpeg'], ['ogg', 'audio/ogg'], ['wav', 'audio/wav'],
]);

export function contentTypeFor(path) {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return (dot >= 0 && contentTypes.get(name.slice(dot + 1).toLowerCase())) || 'application/octet-stream';
}

// Decodes %XX escapes byte by byte and keeps a malformed one as it is.
function percentDecode(text) {
  const bytes = [];
  for (let i = 0; i < text.length; i++) {
    const hex = text.slice(i + 1, i + 3);
    if (text[i] === '%' && /^[0-9a-fA-F]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      bytes.push(...Buffer.from(text[i], 'utf8'));
    }
  }
  return Buffer.from(bytes).toString('latin1');
}

export function requestPath(url) {
  let path = url.split(/[?#]/, 1)[0];
  if (path.endsWith('/')) path = path.slice(0, -1);
  path = percentDecode(path);
  if (path !== '' && !path.startsWith('/')) path = `/${path}`;
  return path;
}

// Only plain segments can name a file, so no request leaves the folder.
function isSafe(path) {
  if (path.length < 2 || path.length > 1024 || !path.startsWith('/')) return false;
  return path
    .slice(1)
    .split('/')
    .every((segment) => /^[A-Za-z0-9._~+@=,-]+$/.test(segment) && segment !== '.' && segment !== '..');
}

export function makeHandler(distDir, { log = () => {} } = {}) {
  const read = async (path) => {
    if (!isSafe(path)) return null;
    try {
      return await readFile(join(distDir, path));
    } catch {
      return null;
    }
  };
  return async (request, response) => {
    let path = requestPath(request.url ?? '/');
    if (path === '') path = '/index.html';
    let resolved = path;
    let body = await read(resolved);
    for (const next of [`${path}.html`, `${path}/index.html`, '/index.html']) {
      if (body) break;
      log(`Asset \`${path}\` not found; fallback to ${next}`);
      resolved = next;
      body = await read(resolved);
    }
    const origin = `http://${request.headers.host ?? 'localhost'}`;
    if (!body) {
      response.writeHead(500, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': origin });
      response.end(`asset not found: ${path}`);
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypeFor(resolved),
      'Access-Control-Allow-Origin': origin,
      'Cache-Control': 'no-store',
    });
    response.end(body);
  };
}

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const distDir = resolve(option('--dist', join(dirname(fileURLToPath(import.meta.url)), '..', 'dist')));
  const port = Number(option('--port', '5173'));
  const handler = makeHandler(distDir, { log: (line) => console.log(line) });
  const servers = [];
  // "localhost" may resolve to either loopback address; answer on both.
  for (const host of ['127.0.0.1', '::1']) {
    const server = createServer(handler);
    server.on('error', (error) => {
      if (host === '::1') return;
      console.error(`cannot listen on ${host}:${port}: ${error.message}`);
      process.exit(1);
    });
    server.listen(port, host, () => console.log(`serving ${distDir} on http://${host.includes(':') ? `[${host}]` : host}:${port}/`));
    servers.push(server);
  }
  const stop = () => {
    for (const server of servers) server.close();
    process.exit(0);
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
