// Prints the stored size of the built UI script and stylesheet: raw and as
// one Brotli stream at quality 11 with a 22-bit window.
import { readdirSync, readFileSync } from 'node:fs';
import { brotliCompressSync, constants } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';

const assets = fileURLToPath(new URL('../../dist/assets/', import.meta.url));
const brotli = (data) =>
  brotliCompressSync(data, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 22,
      [constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  }).length;

console.log('UI assets (bytes)        raw     brotli');
for (const name of readdirSync(assets).sort()) {
  if (!/^index-.*\.(js|css)$/.test(name)) continue;
  const data = readFileSync(join(assets, name));
  console.log(`${name.padEnd(22)} ${String(data.length).padStart(8)} ${String(brotli(data)).padStart(10)}`);
}
