// How the page's tests and bench open the page: the browser's flags and the two screens it is
// played on, a tall page at a desktop's density and a phone at its own, with the mapping from
// the game's canvas units onto the page's CSS pixels; and what the tests share: the page's
// console lines with waiting for one, touches, and the tally of checks.
'use strict';
const puppeteer = require('puppeteer-core');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const browserArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--no-sandbox', '--no-first-run', '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'];

const profiles = {
  // 9:16 CSS pixels, so canvas units map straight onto the page.
  tall: { viewport: { width: 405, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
  phone: {
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0.0.0 Mobile Safari/537.36',
  },
};

// The canvas is the largest centred 9:16 box: a canvas point (y up, 1080 x 1920) on the page.
function canvasToPage(viewport, cx, cy) {
  const w = Math.min(viewport.width, viewport.height * 9 / 16), h = w * 16 / 9;
  const left = (viewport.width - w) / 2, top = (viewport.height - h) / 2;
  return { x: left + (cx / 1080) * w, y: top + (1 - cy / 1920) * h };
}

function launch(userDataDir, extraArgs = []) {
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir, args: [...browserArgs, ...extraArgs] });
}

// A new tab playing as the profile says.
async function openTab(browser, profile) {
  const page = await browser.newPage();
  if (profile.userAgent) await page.setUserAgent(profile.userAgent);
  await page.setViewport(profile.viewport);
  return page;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const frameLine = /^rubble: frame (\d+) fps ([\d.]+) vehicle (at|none) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)/;

// Console lines of the page, with waiting for a pattern.
class Console {
  constructor(page) {
    this.lines = [];
    this.errors = [];
    this.consoleErrors = [];
    page.on('console', (m) => {
      this.lines.push(m.text());
      if (m.type() === 'error') this.consoleErrors.push(m.text());
    });
    page.on('pageerror', (e) => this.errors.push(String(e)));
  }
  reset() { this.lines = []; this.errors = []; this.consoleErrors = []; }
  async waitFor(re, ms, from = 0) {
    const end = Date.now() + ms;
    for (;;) {
      for (let i = from; i < this.lines.length; i++) {
        const m = re.exec(this.lines[i]);
        if (m) return { m, index: i };
      }
      if (this.errors.length || Date.now() > end) return null;
      await sleep(50);
    }
  }
  last(re) {
    for (let i = this.lines.length - 1; i >= 0; i--) {
      const m = re.exec(this.lines[i]);
      if (m) return m;
    }
    return null;
  }
  count(re, from = 0) { return this.lines.slice(from).filter((l) => re.test(l)).length; }
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A tap of one finger.
async function tap(cdp, p) {
  await touch(cdp, 'touchStart', [{ ...p, id: 5 }]);
  await sleep(80);
  await touch(cdp, 'touchEnd', [{ ...p, id: 5 }]);
}

// The stick pushed to full tilt and turned a quarter every two seconds for `ms`: the vehicle
// tours the island, its ball swinging into whatever it passes.
async function tour(cdp, stick, ms) {
  await touch(cdp, 'touchStart', [{ ...stick, id: 0 }]);
  for (let t = 0; t < ms / 100; t++) {
    const a = Math.floor(t / 20) * Math.PI / 2;
    await touch(cdp, 'touchMove', [{ x: stick.x + 60 * Math.sin(a), y: stick.y - 60 * Math.cos(a), id: 0 }]);
    await sleep(100);
  }
  await touch(cdp, 'touchEnd', [{ ...stick, id: 0 }]);
}

// Pretends the page is hidden or shown again, as a phone's switch to another app does.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

function checker() {
  const tally = { failures: 0 };
  tally.check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) tally.failures++;
  };
  return tally;
}

// The module's files as the built index.html names them.
function pageFiles(dir) {
  const fs = require('fs'), path = require('path');
  const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
  const m = /var files = (\{.*?\});/.exec(html);
  if (!m) throw new Error(`${dir}/index.html names no files: run make web`);
  return JSON.parse(m[1]);
}

module.exports = { profiles, canvasToPage, launch, openTab, sleep, frameLine, Console, touch, tap, tour,
  setHidden, checker, pageFiles };
