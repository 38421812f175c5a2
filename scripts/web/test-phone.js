// The page as a phone plays it (390 x 844 CSS pixels at scale 3, touch, a mobile user agent), in
// headless Chromium on the page's own server: the files arrive compressed, under hashed names,
// with the caching the server promises, and the loading bar counts them all; the drawing buffer
// keeps to the capped pixel ratio; two tabs never overwrite each other's progress (the second
// says so and takes over only when asked, after the first has written its state; a tab whose
// copy fell behind never writes it); a hidden page stops its game, its sound and its wake lock
// and comes back; the first touch goes full screen and starts the sound; pulses vibrate while
// the vibration toggle is on; a landscape screen gets a hint; the manifest and its icons are
// there, and the second visit starts with the server stopped. Exits non-zero on any failure.
// Usage: test-phone.js DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./serve.js');
const { profiles, canvasToPage, launch, openTab, sleep, frameLine, Console, tap, tour, setHidden, checker,
  pageFiles } = require('./profiles.js');

const dir = process.argv[2] || 'build/web';
const phone = profiles.phone;
const stick = canvasToPage(phone.viewport, 540, 230);
const vibrationToggle = canvasToPage(phone.viewport, 1010, 1620);
const tally = checker(), check = tally.check;
const playing = /^rubble: frame \d+ fps [\d.]+ vehicle at/;
const saveLine = /^rubble: save (\S+) holds (\d+) of (\d+).*/;
const marker = '/data/rubble/marker.txt';

// A file of the save folder as this tab's IndexedDB holds it (null when absent).
const storedFile = (page, name) => page.evaluate((file) => new Promise((resolve) => {
  const open = indexedDB.open('/data');
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(file);
    get.onsuccess = () => { open.result.close(); resolve(get.result && get.result.contents ? new TextDecoder().decode(get.result.contents) : null); };
    get.onerror = () => resolve(null);
  };
}), name);
// Something the player has that only this tab wrote, in the tab's save folder.
const mark = (page, text) => page.evaluate((file, t) => FS.writeFile(file, t), marker, text);
const overlayText = (page) => page.$eval('#elsewhere', (e) => getComputedStyle(e).display === 'none' ? '' : e.textContent.trim());

async function opened(browser, url, { before = null } = {}) {
  const page = await openTab(browser, phone);
  const console_ = new Console(page);
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(url);
  return { page, log: console_, cdp: await page.createCDPSession() };
}

// Records every navigator.vibrate call and what SDL's sound hands the browser.
function instrument() {
  window.rubbleVibrations = [];
  const vibrate = navigator.vibrate ? navigator.vibrate.bind(navigator) : () => true;
  navigator.vibrate = (p) => { window.rubbleVibrations.push([performance.now(), p]); return vibrate(p); };
}
const hookAudio = (page) => page.evaluate(() => {
  const sdl = Module['SDL2'], node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
  if (!node) return false;
  const play = node.onaudioprocess;
  window.rubbleBlocks = [];
  node.onaudioprocess = function (e) { play.call(this, e); window.rubbleBlocks.push(performance.now()); };
  return true;
});

async function serving(url, files) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile);
  try {
    const page = await openTab(browser, phone);
    const log = new Console(page);
    const responses = [];
    page.on('response', (r) => responses.push({ url: r.url(), status: r.status(), headers: r.headers(), cached: r.fromCache() }));
    await page.goto(url);
    check(!!(await log.waitFor(playing, 30000)), 'the phone plays the level');
    const byName = (name) => responses.find((r) => r.url.endsWith('/' + name));
    const types = { 'rubble.js': 'text/javascript', 'rubble.wasm': 'application/wasm', 'rubble.data': 'application/octet-stream' };
    for (const [key, f] of Object.entries(files)) {
      const r = byName(f.name);
      const h = r ? r.headers : {};
      check(r && r.status === 200 && h['content-encoding'] === 'br' && (h['content-type'] || '').startsWith(types[key]) &&
        /accept-encoding/i.test(h.vary || '') && /immutable/.test(h['cache-control'] || '') && /max-age=31536000/.test(h['cache-control'] || ''),
      `${key} arrives as ${f.name} with brotli, its type, Vary and a year's caching (${r ? `${r.status} ${h['content-encoding']} ${h['content-type']} ${h['cache-control']}` : 'not fetched'})`);
    }
    const index = byName('');
    check(index && index.headers['content-encoding'] === 'br' && /^"/.test(index.headers.etag || '') && index.headers['cache-control'] === 'no-cache',
      `index.html arrives with brotli and an ETag to revalidate by (${index ? `${index.headers.etag} ${index.headers['cache-control']}` : 'not fetched'})`);
    const bar = await page.evaluate(() => ({ total, got: Object.values(received).reduce((a, b) => a + b, 0) }));
    const onDisk = Object.values(files).reduce((a, f) => a + fs.statSync(path.join(dir, f.name)).size, 0);
    check(bar.total === onDisk && bar.got === onDisk, `the loading bar counts every byte of the module (${bar.got} of ${bar.total}, ${onDisk} on disk)`);
    const buffer = await page.$eval('#canvas', (c) => ({ w: c.width, h: c.height, cssW: c.getBoundingClientRect().width }));
    check(buffer.w <= buffer.cssW * 2 + 1, `the drawing buffer keeps to twice the CSS pixels at scale 3 (${buffer.w}x${buffer.h} for ${buffer.cssW} CSS pixels)`);

    // A second visit: the hashed files come from the cache, index.html is revalidated.
    responses.length = 0;
    await page.reload();
    await log.waitFor(/^rubble: first frame/, 30000, log.lines.length);
    const again = Object.values(files).map((f) => byName(f.name)).filter(Boolean);
    check(again.length === 3 && again.every((r) => r.cached), `a second visit takes the module from the cache (${again.map((r) => r.cached).join(' ')})`);

    // The manifest a phone installs the page by.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const bytes = new Uint8Array(await (await fetch(new URL(icon.src, link.href))).arrayBuffer());
        const v = new DataView(bytes.buffer);
        icons.push({ sizes: icon.sizes, png: v.getUint32(0) === 0x89504e47, w: v.getUint32(16), h: v.getUint32(20) });
      }
      return { ...m, icons };
    });
    const sizes = manifest.icons.map((i) => `${i.sizes}:${i.png ? `png ${i.w}x${i.h}` : 'not png'}`);
    check(manifest.name === 'Rubble' && manifest.display === 'standalone' && manifest.orientation === 'portrait' &&
      /^#[0-9a-f]{6}$/i.test(manifest.theme_color || '') &&
      [192, 512].every((n) => manifest.icons.some((i) => i.sizes === `${n}x${n}` && i.png && i.w === n && i.h === n)),
    `the manifest names the game, standalone, portrait, a theme colour and icons at 192 and 512 (${sizes.join(', ')})`);

    // A phone turned sideways: a hint beside the letterboxed game, gone when upright again.
    await page.setViewport({ ...phone.viewport, width: 844, height: 390 });
    await sleep(300);
    const sideways = await page.$eval('#portrait', (e) => getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 50);
    await page.setViewport(phone.viewport);
    await sleep(300);
    const upright = await page.$eval('#portrait', (e) => getComputedStyle(e).display === 'none');
    check(sideways && upright, `a landscape screen shows the hint to turn the phone (${sideways}), upright hides it (${upright})`);
    check(log.errors.length === 0, `no page errors${log.errors.length ? ': ' + log.errors.join('; ') : ''}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function twoTabs(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile);
  try {
    const a = await opened(browser, url);
    check(!!(await a.log.waitFor(/^rubble: this tab holds the save/, 30000)) && !!(await a.log.waitFor(playing, 30000)),
      'the first tab holds the save and plays');
    const b = await opened(browser, url);
    const bWaits = await b.log.waitFor(/^rubble: the game is open in another tab/, 30000);
    await sleep(500);
    const bText = await overlayText(b.page);
    check(!!bWaits && /open in another tab/.test(bText) && /Play here/.test(bText) && !b.log.last(saveLine),
      `a second tab says the game is open in another tab and offers to play here, without loading the save ("${bText}")`);

    // Play in the first tab; the second is hidden and closed, as a phone's tab switcher does.
    await a.page.bringToFront();
    await tour(a.cdp, stick, 2000);
    await mark(a.page, 'first tab');
    const savedFrom = a.log.lines.length;
    check(!!(await a.log.waitFor(/^rubble: saved/, 8000, savedFrom)), 'the playing tab writes its progress');
    await setHidden(b.page, true);
    await b.page.close({ runBeforeUnload: true });
    await sleep(500);
    check(await storedFile(a.page, marker) === 'first tab' && b.log.count(/^rubble: saved/) === 0,
      'hiding and closing the waiting tab keeps the first tab\'s progress (the waiting tab wrote nothing)');

    // A third tab asks to play here: the first writes its latest state, stops and lets go.
    await mark(a.page, 'first tab, later');
    const c = await opened(browser, url);
    await c.log.waitFor(/^rubble: the game is open in another tab/, 30000);
    await sleep(300);
    const box = await c.page.$eval('#elsewhere-play', (e) => { const r = e.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
    await tap(c.cdp, box);
    const handed = await a.log.waitFor(/^rubble: another tab takes the save/, 10000);
    const cHolds = await c.log.waitFor(/^rubble: this tab holds the save/, 15000);
    const cSave = await c.log.waitFor(saveLine, 15000);
    const cPlays = await c.log.waitFor(playing, 30000);
    const got = cPlays ? await c.page.evaluate((f) => { try { return FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; } }, marker) : null;
    check(!!handed && !!cHolds && !!cPlays && got === 'first tab, later' && !!cSave && Number(cSave.m[2]) > 0,
      `"Play here" hands the save over after the first tab wrote its latest state (found "${got}", ${cSave ? cSave.m[0] : 'no save line'})`);
    await sleep(500);
    const aText = await overlayText(a.page);
    const aFrames = a.log.count(frameLine);
    await sleep(1500);
    check(/playing in another tab/.test(aText) && a.log.count(frameLine) === aFrames,
      `the first tab stops and says the game plays in another tab ("${aText}")`);

    // The tab that let go never writes again, even hidden and closed.
    await mark(c.page, 'third tab');
    const cSaved = c.log.lines.length;
    await c.log.waitFor(/^rubble: saved/, 8000, cSaved);
    const aSaves = a.log.count(/^rubble: saved/);
    await setHidden(a.page, true);
    await a.page.close({ runBeforeUnload: true });
    await sleep(800);
    check(await storedFile(c.page, marker) === 'third tab' && a.log.count(/^rubble: saved/) === aSaves,
      'the tab that handed over writes nothing when hidden and closed');

    // A reload finds the progress of the tab that played last.
    await c.page.reload();
    const back = await c.log.waitFor(/^rubble: this tab holds the save/, 30000, c.log.lines.length);
    await c.log.waitFor(playing, 30000, back ? back.index : 0);
    const kept = await c.page.evaluate((f) => { try { return FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; } }, marker);
    check(kept === 'third tab', `a reload plays on the latest progress ("${kept}")`);
    check(![a, b, c].some((t) => t.log.errors.length), 'no page errors in any tab');
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Without Web Locks (an older browser) two tabs both load; the one whose copy fell behind must
// not write it back over the newer one.
async function staleTab(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile);
  try {
    const noLocks = () => {
      Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined, configurable: true });
      // Only the writes on hiding, so that the order of writes is the test's.
      const every = window.setInterval;
      window.setInterval = (f, ms, ...rest) => (ms === 2000 ? 0 : every(f, ms, ...rest));
    };
    const d = await opened(browser, url, { before: noLocks });
    await d.log.waitFor(playing, 30000);
    const e = await opened(browser, url, { before: noLocks });
    await e.log.waitFor(playing, 30000);
    await mark(d.page, 'newer');
    await mark(e.page, 'older');
    await setHidden(d.page, true);
    await sleep(800);
    await setHidden(e.page, true);
    const refused = await e.log.waitFor(/^rubble: the save was changed by another tab/, 5000);
    await sleep(800);
    const stored = await storedFile(d.page, marker);
    check(!!refused && stored === 'newer', `a tab whose copy is older than the stored one does not write it (stored "${stored}")`);
    const eText = await overlayText(e.page);
    check(/playing in another tab/.test(eText), `and it says the game plays in another tab ("${eText}")`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function hiddenPage(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile);
  try {
    // The game's bot drives (it finds the houses to smash); the test's fingers tap.
    const { page, log, cdp } = await opened(browser, url + '?autoplay', { before: instrument });
    await log.waitFor(playing, 30000);
    const hasAudio = await hookAudio(page);
    await tap(cdp, canvasToPage(phone.viewport, 540, 960));  // the first touch lets the sound start
    await sleep(300);
    check(await page.evaluate(() => !!document.fullscreenElement), 'the first touch puts the page full screen');
    const firstPulse = await page.waitForFunction(() => window.rubbleVibrations.length > 0, { timeout: 30000 })
      .then(() => true, () => false);
    const pulses = await page.evaluate(() => window.rubbleVibrations.map(([, ms]) => ms));
    check(firstPulse && pulses.every((ms) => ms > 0 && ms <= 50),
      `the ball's hits vibrate the phone while the vibration toggle is on (${pulses.length} pulses: ${pulses.slice(0, 5).join(' ')} ms)`);
    const awake = log.last(/^rubble: screen kept awake/);
    check(!!awake, 'the screen is kept awake while playing');

    const before = log.last(frameLine);
    const audioBefore = await page.evaluate(() => Module.SDL2.audioContext.state);
    await setHidden(page, true);
    const t0 = await page.evaluate(() => performance.now());
    await sleep(2000);
    const hidden = await page.evaluate((t) => ({
      audio: Module.SDL2.audioContext.state, blocks: (window.rubbleBlocks || []).filter((b) => b > t + 300).length,
    }), t0);
    const whileHidden = log.last(frameLine);
    const stored = await storedFile(page, '/data/rubble/save.db');
    const slept = !!log.last(/^rubble: screen may sleep/);
    check(whileHidden[1] === before[1] || Number(whileHidden[1]) - Number(before[1]) < 70,
      `a hidden page stops the game (frame ${before[1]} before, ${whileHidden[1]} after two hidden seconds)`);
    check(hasAudio && audioBefore === 'running' && hidden.audio === 'suspended' && hidden.blocks === 0,
      `a hidden page falls silent (sound ${audioBefore} -> ${hidden.audio}, ${hidden.blocks} blocks played while hidden)`);
    check(stored !== null && slept, `a hidden page has its save written (${stored ? stored.length : 0} bytes stored) and lets the screen sleep (${slept})`);
    const frameBefore = log.lines.length;
    await setHidden(page, false);
    const resumed = await log.waitFor(frameLine, 5000, frameBefore);
    await sleep(500);
    const audioAfter = await page.evaluate(() => Module.SDL2.audioContext.state);
    check(!!resumed && Number(resumed.m[1]) > Number(whileHidden[1]) && audioAfter === 'running' &&
      !!(await log.waitFor(/^rubble: screen kept awake/, 3000, frameBefore)),
    `on return the game, its sound and the wake lock come back (${resumed ? resumed.m[0].slice(0, 24) : 'no frames'}, sound ${audioAfter})`);

    // The vibration toggle off: no more pulses.
    await tap(cdp, vibrationToggle);
    await sleep(500);
    const off = await page.evaluate(() => window.rubbleVibrations.length);
    await sleep(8000);
    const later = await page.evaluate(() => window.rubbleVibrations.length);
    check(later === off, `with the vibration toggle off the phone does not vibrate (${later - off} pulses)`);
    check(log.errors.length === 0, `no page errors${log.errors.length ? ': ' + log.errors.join('; ') : ''}`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// A phone's browser lets sound start only at a touch's end (a touch's start is not a gesture to
// it): the first drag of the stick starts the game's sound.
async function soundAtFirstTap(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile, ['--autoplay-policy=document-user-activation-required']);
  try {
    const { page, log, cdp } = await opened(browser, url);
    await log.waitFor(playing, 30000);
    await sleep(500);
    const before = await page.evaluate(() => Module.SDL2.audioContext.state);
    await tour(cdp, stick, 600);  // a drag: the canvas takes it, so no click follows
    await sleep(500);
    const after = await page.evaluate(() => Module.SDL2.audioContext.state);
    check(before === 'suspended' && after === 'running', `the first drag of the stick starts the sound (${before} -> ${after})`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The second visit with the server stopped starts from what the service worker kept.
async function offline(dir) {
  let server = await serve(dir, 0, { log: () => {} });
  const port = server.address().port, url = `http://127.0.0.1:${port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-phone-'));
  const browser = await launch(profile);
  try {
    const { page, log } = await opened(browser, url);
    await log.waitFor(playing, 30000);
    const ready = await page.evaluate(() => Promise.race([
      navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(() => r(false), 15000))]));
    await sleep(1000);
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    server = null;
    log.reset();
    await page.reload();
    const started = await log.waitFor(playing, 30000);
    check(ready && !!started, `with the server stopped, the second visit starts from the page's offline copy (worker ready ${ready})`);
  } finally {
    await browser.close();
    if (server) server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const files = pageFiles(dir);
  const server = await serve(dir, 0, { log: () => {} });
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    await serving(url, files);
    await twoTabs(url);
    await staleTab(url);
    await hiddenPage(url);
    await soundAtFirstTap(url);
  } finally {
    server.close();
  }
  await offline(dir);
}

main().then(() => {
  console.log(tally.failures ? `test-phone: ${tally.failures} check(s) failed` : 'test-phone: all checks passed');
  process.exit(tally.failures ? 1 : 0);
}, (error) => {
  console.error(`test-phone: ${error.stack || error}`);
  process.exit(1);
});
