// The page's budgets, measured on a phone (390 x 844 CSS pixels at scale 3, touch, a mobile user
// agent) in headless Chromium: the bytes a first visit transfers with the server's brotli copies,
// the first frame over a slow network (1.5 Mbit/s, 40 ms latency), and the frame rate while the
// vehicle drives around the first level with the stick held. Run it as `make bench-web`
// (WEB_CORES=0,1 pins it to two cores).
// Usage: bench_web.js DIR [SECONDS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../scripts/web/serve.js');
const { profiles, canvasToPage, launch, openTab } = require('../scripts/web/profiles.js');

const dir = process.argv[2] || 'build/web';
const seconds = Number(process.argv[3] || 30);
const phone = profiles.phone;
const stick = canvasToPage(phone.viewport, 540, 230);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frameLine = /^rubble: frame (\d+) fps ([\d.]+) vehicle (?:at|none) \S+ \S+ \S+ step ([\d.]+) ms scale ([\d.]+)/;
const budgets = { transferMB: 1.0, firstFrameMs: 6000, medianFps: 58, slowestFps: 45 };

// A fresh browser profile, one tab: its console lines and the bytes it received.
async function visit(url, network, body) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-bench-'));
  const browser = await launch(profile);
  try {
    const page = await openTab(browser, phone);
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    let transferred = 0;
    cdp.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    const waitFor = async (re, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
        for (const l of lines) { const m = re.exec(l); if (m) return m; }
      throw new Error(`no console line ${re}`);
    };
    await page.goto(url);
    return await body({ page, cdp, lines, waitFor, transferred: () => transferred });
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const server = await serve(dir, 0, { log: () => {} });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const results = [];
  const report = (what, value, ok) => {
    results.push(ok);
    console.log(`${what.padEnd(20)}${value}${ok ? '' : '  OVER BUDGET'}`);
  };
  try {
    // A slow phone network: what crosses it, and when the first frame shows.
    await visit(url, { offline: false, latency: 40, downloadThroughput: 1.5e6 / 8, uploadThroughput: 0.75e6 / 8 },
      async ({ page, waitFor, transferred }) => {
        const first = await waitFor(/^rubble: first frame at (\d+) ms/, 60000);
        const arrived = await page.evaluate(() => Math.round(Math.max(...performance.getEntriesByType('resource')
          .filter((r) => /rubble\./.test(r.name)).map((r) => r.responseEnd))));
        await sleep(1500);  // the manifest and icons the browser fetches after the page
        const mb = transferred() / 1048576;
        report('transferred', `${mb.toFixed(2)} MB on a first visit (budget ${budgets.transferMB})`, mb <= budgets.transferMB);
        report('first frame', `${first[1]} ms at 1.5 Mbit/s and 40 ms latency, the module in at ${arrived} ms ` +
          `(budget ${budgets.firstFrameMs})`,
          Number(first[1]) <= budgets.firstFrameMs);
      });

    // The stick held at full tilt, turning a quarter every two seconds: the vehicle tours the
    // island, its ball swinging into whatever it passes.
    await visit(url, null, async ({ cdp, lines, waitFor }) => {
      const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: p ? [{ x: p.x, y: p.y, id: 0, radiusX: 4, radiusY: 4, force: 1 }] : [] });
      await waitFor(/^rubble: frame \d+ fps [\d.]+ vehicle at/, 30000);
      await sleep(2000);
      const from = lines.length;
      await touch('touchStart', stick);
      for (let t = 0; t < seconds * 10; t++) {
        const a = Math.floor(t / 20) * Math.PI / 2;
        await touch('touchMove', { x: stick.x + 60 * Math.sin(a), y: stick.y - 60 * Math.cos(a) });
        await sleep(100);
      }
      await touch('touchEnd', null);
      const fps = [], steps = [], scales = [];
      for (const l of lines.slice(from + 1)) {
        const m = frameLine.exec(l);
        if (m) { fps.push(+m[2]); steps.push(+m[3]); scales.push(+m[4]); }
      }
      if (!fps.length) throw new Error('no frame lines while driving');
      const sorted = [...fps].sort((a, b) => a - b), median = sorted[sorted.length >> 1];
      report('frames per second', `median ${median.toFixed(1)} over ${fps.length} s of driving at 390x844, scale 3 ` +
        `(budget ${budgets.medianFps})`, median >= budgets.medianFps);
      report('slowest second', `${sorted[0].toFixed(1)} fps (budget ${budgets.slowestFps})`, sorted[0] >= budgets.slowestFps);
      console.log(`world scale         ${Math.min(...scales).toFixed(2)} to ${Math.max(...scales).toFixed(2)} of the ` +
        'drawing buffer (pixel ratio capped at 2), the UI at full size');
      console.log(`game time a frame   ${(steps.reduce((a, b) => a + b, 0) / steps.length).toFixed(2)} ms on average ` +
        '(without the browser\'s drawing)');
    });
  } finally {
    server.close();
  }
  const usable = os.availableParallelism ? os.availableParallelism() : os.cpus().length;
  console.log(`cores               ${usable} of ${os.cpus().length} usable by this run`);
  if (results.some((ok) => !ok)) console.log('bench-web: a budget is not met');
}

main().catch((e) => { console.error(`bench-web: ${e.stack || e}`); process.exit(1); });
