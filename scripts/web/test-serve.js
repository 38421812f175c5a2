// The page's server against what a careless or hostile client sends: each request of the table
// gets its status and one log line, and the next good request is still served. Then what a
// browser on a slow network relies on: compressed copies by Accept-Encoding, a year's caching of
// hashed names, ETag and 304 for the rest. Runs the real server in its own process on a small
// folder of its own (as an unprivileged user when run as root, so that an unreadable file is
// unreadable). Exits non-zero on any failure.
'use strict';
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn } = require('child_process');

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// One raw request (the bytes as given, which no HTTP client library would send), one response.
function raw(port, request) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(5000, () => socket.destroy());
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', () => {});
    socket.on('close', () => {
      const all = Buffer.concat(chunks);
      const end = all.indexOf('\r\n\r\n');
      const head = (end < 0 ? all : all.subarray(0, end)).toString('latin1').split('\r\n');
      const status = /^HTTP\/1\.1 (\d+)/.exec(head[0] || '');
      const headers = {};
      for (const line of head.slice(1)) {
        const i = line.indexOf(':');
        if (i > 0) headers[line.slice(0, i).toLowerCase()] = line.slice(i + 1).trim();
      }
      resolve({ status: status ? Number(status[1]) : 0, headers, body: end < 0 ? Buffer.alloc(0) : all.subarray(end + 4) });
    });
    socket.write(request);
  });
}
const get = (port, target, headers = {}) => raw(port, `GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n${
  Object.entries(headers).map(([k, v]) => `${k}: ${v}\r\n`).join('')}\r\n`);

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-serve-'));
  const site = path.join(scratch, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  const page = '<!doctype html><title>t</title>' + 'x'.repeat(2000);
  const script = 'console.log("hello");\n'.repeat(200);
  fs.writeFileSync(path.join(site, 'index.html'), page);
  fs.writeFileSync(path.join(site, 'index.html.gz'), zlib.gzipSync(page));
  fs.writeFileSync(path.join(site, 'index.html.br'), zlib.brotliCompressSync(page));
  fs.writeFileSync(path.join(site, 'rubble.0123456789abcdef.js'), script);
  fs.writeFileSync(path.join(site, 'rubble.0123456789abcdef.js.gz'), zlib.gzipSync(script));
  fs.writeFileSync(path.join(site, 'rubble.0123456789abcdef.js.br'), zlib.brotliCompressSync(script));
  fs.writeFileSync(path.join(site, 'sub', 'plain.txt'), 'plain');
  fs.writeFileSync(path.join(site, 'secret.txt'), 'unreadable');
  fs.chmodSync(path.join(site, 'secret.txt'), 0o000);
  fs.writeFileSync(path.join(scratch, 'outside.txt'), 'outside the folder');
  fs.symlinkSync(path.join(scratch, 'outside.txt'), path.join(site, 'out.txt'));
  fs.symlinkSync('/etc', path.join(site, 'etc'));
  fs.symlinkSync('sub/plain.txt', path.join(site, 'in.txt'));
  fs.chmodSync(scratch, 0o755);

  const asNobody = process.getuid && process.getuid() === 0 ? { uid: 65534, gid: 65534 } : {};
  const child = spawn(process.execPath, [path.join(__dirname, 'serve.js'), site, '0'],
    { stdio: ['ignore', 'pipe', 'pipe'], ...asNobody });
  const logLines = [];
  child.stderr.on('data', (d) => logLines.push(...String(d).split('\n').filter(Boolean)));
  const port = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      const m = /:(\d+)\//.exec(text);
      if (m) resolve(Number(m[1]));
    });
    child.once('exit', (code) => reject(new Error(`the server exited (${code}): ${logLines.join(' ')}`)));
  });
  const settle = () => new Promise((r) => setTimeout(r, 100));
  try {
    const table = [
      ['a malformed escape', 'GET /%zz HTTP/1.1', 400],
      ['a half escape', 'GET /index.html% HTTP/1.1', 400],
      ['an escaped null byte', 'GET /%00 HTTP/1.1', 400],
      ['a null byte after a name', 'GET /index.html%00.png HTTP/1.1', 400],
      ['a raw null byte', 'GET /in\0dex.html HTTP/1.1', 400],
      ['a broken request line', 'NONSENSE', 400],
      ['an unreadable file', 'GET /secret.txt HTTP/1.1', 403],
      ['a link to a file outside the folder', 'GET /out.txt HTTP/1.1', 404],
      ['a link to a folder outside', 'GET /etc/passwd HTTP/1.1', 404],
      ['climbing out with dots', 'GET /../outside.txt HTTP/1.1', 404],
      ['climbing out with escaped dots', 'GET /%2e%2e/outside.txt HTTP/1.1', 404],
      ['climbing out with an escaped slash', 'GET /sub%2f..%2f..%2foutside.txt HTTP/1.1', 404],
      ['a folder', 'GET /sub HTTP/1.1', 404],
      ['a missing file', 'GET /nothing.js HTTP/1.1', 404],
      ['a method that writes', 'POST /index.html HTTP/1.1', 405],
      ['a link inside the folder', 'GET /in.txt HTTP/1.1', 200],
    ];
    for (const [what, line, status] of table) {
      const before = logLines.length;
      const r = await raw(port, `${line}\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      await settle();
      const logged = logLines.length - before;
      const next = await get(port, '/');
      check(r.status === status && logged === (status >= 400 ? 1 : 0) && next.status === 200,
        `${what}: ${r.status} (expected ${status}), ${logged} log line(s), next request ${next.status}`);
    }
    // A client that hangs up in the middle of a file.
    await new Promise((resolve) => {
      const s = net.connect(port, '127.0.0.1', () => {
        s.write('GET /rubble.0123456789abcdef.js HTTP/1.1\r\nHost: x\r\n\r\n');
        s.once('data', () => { s.destroy(); resolve(); });
      });
      s.on('error', resolve);
    });
    check((await get(port, '/')).status === 200, 'a client hanging up mid-file leaves the server serving');

    const encodingCases = [
      ['br, gzip', 'br'], ['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'],
      ['identity', undefined], ['', undefined],
    ];
    for (const [accept, expected] of encodingCases) {
      const r = await get(port, '/rubble.0123456789abcdef.js', accept ? { 'Accept-Encoding': accept } : {});
      const body = expected === 'br' ? zlib.brotliDecompressSync(r.body)
        : expected === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
      check(r.status === 200 && r.headers['content-encoding'] === expected &&
        r.headers['content-type'] === 'text/javascript; charset=utf-8' && /accept-encoding/i.test(r.headers.vary || '') &&
        Number(r.headers['content-length']) === r.body.length && body.toString() === script,
      `Accept-Encoding "${accept}" gets ${r.headers['content-encoding'] || 'no encoding'} (expected ${expected || 'none'}), ${r.body.length} bytes, Vary ${r.headers.vary}`);
    }
    const hashedFile = await get(port, '/rubble.0123456789abcdef.js');
    check(/immutable/.test(hashedFile.headers['cache-control'] || '') && /max-age=31536000/.test(hashedFile.headers['cache-control'] || ''),
      `a hashed name is cached for a year (${hashedFile.headers['cache-control']})`);
    const first = await get(port, '/', { 'Accept-Encoding': 'br' });
    const etag = first.headers.etag;
    check(!!etag && first.headers['cache-control'] === 'no-cache', `index.html is revalidated by ETag (${etag}, ${first.headers['cache-control']})`);
    const again = await get(port, '/', { 'Accept-Encoding': 'br', 'If-None-Match': etag });
    check(again.status === 304 && again.body.length === 0, `an unchanged index.html answers 304 (${again.status})`);
    fs.writeFileSync(path.join(site, 'sub', 'plain.txt'), 'changed');
    const plain1 = await get(port, '/sub/plain.txt');
    fs.writeFileSync(path.join(site, 'sub', 'plain.txt'), 'changed again, longer');
    const plain2 = await get(port, '/sub/plain.txt', { 'If-None-Match': plain1.headers.etag });
    check(plain2.status === 200 && plain2.body.toString() === 'changed again, longer',
      `a changed file gets a new ETag and its new bytes (${plain2.status})`);
    check(child.exitCode === null, 'the server is still running after every request');
  } finally {
    child.kill();
    fs.chmodSync(path.join(site, 'secret.txt'), 0o600);
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log(failures ? `test-serve: ${failures} check(s) failed` : 'test-serve: all checks passed');
  process.exit(failures ? 1 : 0);
}, (error) => {
  console.error(`test-serve: ${error.stack || error}`);
  process.exit(1);
});
