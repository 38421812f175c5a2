// The page's budgets, measured: its files gzipped, the first frame after opening the page served
// on the loopback, and the frame rate in headless Chromium while the vehicle drives around the
// first level with the stick held. Run it as `make bench-web` (on two cores).
// Usage: bench_web.js DIR [SECONDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const { serve } = require('../scripts/web/serve.js');

const dir = process.argv[2] || 'build/web';
const seconds = Number(process.argv[3] || 12);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const viewport = { width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const stick = { x: 202.5, y: 720 * (1 - 230 / 1920) };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frameLine = /^rubble: frame (\d+) fps ([\d.]+) vehicle (?:at|none) \S+ \S+ \S+ step ([\d.]+) ms/;

async function main() {
  let gzipped = 0;
  for (const f of ['index.html', 'rubble.js', 'rubble.wasm', 'rubble.data'])
    gzipped += zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length;
  console.log(`page files          ${(gzipped / 1048576).toFixed(2)} MB gzipped (budget 2.5)`);

  const server = await serve(dir, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-bench-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--no-sandbox', '--no-first-run'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    const cdp = await page.createCDPSession();
    const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: p ? [{ x: p.x, y: p.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }] : [] });
    const waitFor = async (re, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
        for (const l of lines) { const m = re.exec(l); if (m) return m; }
      throw new Error(`no console line ${re}`);
    };
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    const first = await waitFor(/^rubble: first frame at (\d+) ms/, 30000);
    console.log(`first frame         ${first[1]} ms after opening the page (budget 3000)`);
    await waitFor(/^rubble: frame \d+ fps [\d.]+ vehicle at/, 30000);
    await sleep(2000);

    // The stick held at full tilt, turning a quarter every two seconds: the vehicle tours the
    // island, its ball swinging into whatever it passes.
    const from = lines.length;
    await touch('touchStart', stick);
    for (let t = 0; t < seconds * 10; t++) {
      const a = Math.floor(t / 20) * Math.PI / 2;
      await touch('touchMove', { x: stick.x + 60 * Math.sin(a), y: stick.y - 60 * Math.cos(a) });
      await sleep(100);
    }
    await touch('touchEnd', null);
    const fps = [], steps = [];
    for (const l of lines.slice(from + 1)) {
      const m = frameLine.exec(l);
      if (m) { fps.push(+m[2]); steps.push(+m[3]); }
    }
    if (!fps.length) throw new Error('no frame lines while driving');
    const sorted = [...fps].sort((a, b) => a - b);
    console.log(`frames per second   median ${sorted[sorted.length >> 1].toFixed(1)}, lowest ${sorted[0].toFixed(1)} over ${fps.length} s of driving (budget 60)`);
    console.log(`game time a frame   ${(steps.reduce((a, b) => a + b, 0) / steps.length).toFixed(2)} ms on average (without the browser's drawing)`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => { console.error(`bench-web: ${e.stack || e}`); process.exit(1); });
