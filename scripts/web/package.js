// Writes the page's folder from the module emscripten built and the page's own files: every file
// but index.html and the service worker gets its content hash in its name (so a year's caching
// never serves a stale one), index.html learns those names and sizes, the service worker the
// list it stores for offline play, and each file that compresses gets gzip and brotli copies
// beside it for the server to choose from.
// Usage: package.js MODULE_DIR PAGE_SOURCE_DIR OUT_DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [moduleDir, sourceDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: package.js MODULE_DIR PAGE_SOURCE_DIR OUT_DIR');
  process.exit(2);
}

const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);
const out = {};  // output name -> bytes
function hashed(name, bytes) {
  const ext = path.extname(name);
  const named = `${path.basename(name, ext)}.${hashOf(bytes)}${ext}`;
  out[named] = bytes;
  return named;
}
const read = (dir, name) => fs.readFileSync(path.join(dir, name));

// What the loader fetches, with the sizes it counts its progress bar against.
const loaded = {};
for (const name of ['rubble.js', 'rubble.wasm', 'rubble.data']) {
  const bytes = read(moduleDir, name);
  loaded[name] = { name: hashed(name, bytes), size: bytes.length };
}
const icons = {};
for (const name of ['icon-192.png', 'icon-512.png']) icons[name] = hashed(name, read(sourceDir, name));
const manifest = JSON.parse(read(sourceDir, 'manifest.webmanifest'));
for (const icon of manifest.icons) icon.src = icons[icon.src];
const manifestName = hashed('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

function fill(text, values) {
  return text.replace(/@([A-Z_]+)@/g, (whole, key) => {
    if (!(key in values)) throw new Error(`no value for ${whole}`);
    return values[key];
  });
}
const page = fill(read(sourceDir, 'index.html').toString(), {
  FILES: JSON.stringify(loaded), MANIFEST: manifestName, ICON: icons['icon-192.png'],
});
out['index.html'] = Buffer.from(page);
const stored = ['./', ...Object.keys(out).filter((n) => n !== 'index.html')].sort();
const build = hashOf(Buffer.from(stored.join('\n') + page));
out['sw.js'] = Buffer.from(`self.RUBBLE_FILES = ${JSON.stringify(stored)};\nself.RUBBLE_BUILD = '${build}';\n` +
  read(sourceDir, 'ServiceWorker.js'));

// A fresh folder: names of earlier builds must not linger for the server to find.
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
let plain = 0, brotli = 0;
for (const [name, bytes] of Object.entries(out)) {
  fs.writeFileSync(path.join(outDir, name), bytes);
  plain += bytes.length;
  if (name.endsWith('.png')) { brotli += bytes.length; continue; }
  const gz = zlib.gzipSync(bytes, { level: 9 });
  const br = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  fs.writeFileSync(path.join(outDir, name + '.gz'), gz);
  fs.writeFileSync(path.join(outDir, name + '.br'), br);
  brotli += Math.min(br.length, bytes.length);
}
console.log(`web: ${Object.keys(out).length} files in ${outDir}, ${(plain / 1048576).toFixed(2)} MB, ` +
  `${(brotli / 1048576).toFixed(2)} MB with brotli`);
