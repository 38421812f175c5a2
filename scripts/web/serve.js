// A static file server for the page, on the loopback only. Usage: serve.js DIR [PORT]
// (port 0 picks a free one). Also loaded by the browser test and the bench.
// It sends the gzip or brotli copy beside a file when the browser takes it, lets content-hashed
// files be cached for a year and revalidates the rest by ETag. A bad request gets its status and
// one log line; nothing a client sends stops the server.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const stream = require('stream');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.css': 'text/css; charset=utf-8', '.txt': 'text/plain; charset=utf-8', '.svg': 'image/svg+xml',
};
// The copies make.web writes beside a file, best first.
const encodings = [['br', '.br'], ['gzip', '.gz']];
// rubble.3f2a9c0b1d4e5f60.wasm: the name changes whenever the bytes do.
const hashed = /\.[0-9a-f]{16}\.[a-z]+$/;

function accepts(header, coding) {
  return String(header || '').split(',').some((part) => {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (name !== coding && name !== '*') return false;
    const q = params.map((p) => /^\s*q=([\d.]+)\s*$/.exec(p)).find(Boolean);
    return !q || Number(q[1]) > 0;
  });
}

// The request's path inside the folder, or the status that refuses it.
function requestedName(url) {
  if (url.includes('\0')) return { status: 400, why: 'null byte' };
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch (e) {
    return { status: 400, why: 'malformed URL' };
  }
  if (pathname.includes('\0')) return { status: 400, why: 'null byte' };
  if (pathname.endsWith('/')) pathname += 'index.html';
  return { name: pathname };
}

function serve(dir, port, options = {}) {
  const log = options.log || ((line) => console.error(line));
  const root = fs.realpathSync(path.resolve(dir));
  const etags = new Map();  // file -> [stamp, etag]

  function fail(req, res, status, why) {
    log(`serve-web: ${status} ${req.method} ${JSON.stringify(req.url)}: ${why}`);
    if (res.headersSent) { res.destroy(); return; }
    res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(req.method === 'HEAD' ? undefined : `${http.STATUS_CODES[status]}\n`);
  }

  function etagOf(file, fd, st) {
    const stamp = `${st.size}:${st.mtimeMs}:${st.ino}`;
    const known = etags.get(file);
    if (known && known[0] === stamp) return known[1];
    const hash = crypto.createHash('sha256');
    const chunk = Buffer.alloc(1 << 16);
    for (let at = 0; at < st.size;) {
      const n = fs.readSync(fd, chunk, 0, chunk.length, at);
      if (n <= 0) break;
      hash.update(chunk.subarray(0, n));
      at += n;
    }
    const etag = `"${hash.digest('hex').slice(0, 32)}"`;
    etags.set(file, [stamp, etag]);
    return etag;
  }

  // Opens `file` if it is a regular file inside the folder (after following links).
  function open(file) {
    let real;
    try {
      real = fs.realpathSync(file);
    } catch (e) {
      return { status: e.code === 'EACCES' ? 403 : 404, why: e.code || e.message };
    }
    if (!real.startsWith(root + path.sep)) return { status: 404, why: 'outside the folder' };
    let fd;
    try {
      fd = fs.openSync(real, 'r');
    } catch (e) {
      return { status: e.code === 'EACCES' || e.code === 'EPERM' ? 403 : 404, why: e.code || e.message };
    }
    const st = fs.fstatSync(fd);
    if (!st.isFile()) { fs.closeSync(fd); return { status: 404, why: 'not a file' }; }
    return { fd, st };
  }

  function handle(req, res) {
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(req, res, 405, 'method');
    const asked = requestedName(req.url);
    if (asked.status) return fail(req, res, asked.status, asked.why);
    const file = path.join(root, path.normalize(asked.name));
    if (!file.startsWith(root + path.sep)) return fail(req, res, 404, 'outside the folder');
    const plain = open(file);
    if (plain.status) return fail(req, res, plain.status, plain.why);
    const type = types[path.extname(file)] || 'application/octet-stream';
    let body = plain, coding = null;
    for (const [name, suffix] of encodings) {
      if (!accepts(req.headers['accept-encoding'], name) || !fs.existsSync(file + suffix)) continue;
      const copy = open(file + suffix);
      if (copy.status) continue;
      fs.closeSync(plain.fd);
      body = copy;
      coding = name;
      break;
    }
    const headers = { 'Content-Type': type, 'Vary': 'Accept-Encoding' };
    if (coding) headers['Content-Encoding'] = coding;
    let etag = null;
    if (hashed.test(file)) {
      headers['Cache-Control'] = 'public, max-age=31536000, immutable';
    } else {
      etag = etagOf(file + (coding ? encodings.find(([n]) => n === coding)[1] : ''), body.fd, body.st);
      headers['Cache-Control'] = 'no-cache';
      headers['ETag'] = etag;
    }
    const match = req.headers['if-none-match'];
    if (etag && match && match.split(',').some((t) => t.trim().replace(/^W\//, '') === etag)) {
      fs.closeSync(body.fd);
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers['Content-Length'] = body.st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') { fs.closeSync(body.fd); res.end(); return; }
    // A client that goes away mid-file closes the file too.
    stream.pipeline(fs.createReadStream(null, { fd: body.fd }), res, (e) => {
      if (e && e.code !== 'ERR_STREAM_PREMATURE_CLOSE') log(`serve-web: ${req.method} ${JSON.stringify(req.url)}: ${e.message}`);
    });
  }

  const server = http.createServer((req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      fail(req, res, 500, e.message);
    }
  });
  // Requests the HTTP parser itself refuses (a raw null byte, a broken request line).
  server.on('clientError', (error, socket) => {
    log(`serve-web: 400 ${error.code || 'bad request'}`);
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const dir = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  serve(dir, port).then((server) => {
    console.log(`Rubble: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (error) => { console.error(`serve-web: ${error.message}`); process.exit(1); });
}
