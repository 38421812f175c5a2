// The page in a real browser: serves build/web on the loopback, opens it in headless Chromium
// (WebGL 2 through SwiftShader) as a touch phone, drags the on-screen stick while a second
// finger taps the audio toggle, checks from the console that frames advance and the vehicle
// moves and that the game is heard until the toggle mutes it, checks a screenshot is the level,
// that the pause menu lets the screen sleep until Resume, reloads with the same profile and
// checks the save and the toggle came back from the save (not from an old copy the page kept in
// the browser's storage), letterboxes a landscape screen, starts afresh from a damaged save, and
// keeps the save of a page that was hidden and then killed. Exits non-zero on any failure.
// Usage: test-web.js DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { serve } = require('./serve.js');
const { profiles, launch, openTab, sleep, frameLine, Console, touch, tap: tapOnce, checker, pageFiles } = require('./profiles.js');

const dir = process.argv[2] || 'build/web';
const viewport = profiles.tall.viewport;
const toPage = (cx, cy) => ({ x: (cx / 1080) * viewport.width, y: (1 - cy / 1920) * viewport.height });
const stick = toPage(540, 230);           // the fixed stick's ring
const audioToggle = toPage(1010, 1505);   // the HUD's audio button
const pauseButton = toPage(1010, 1390);
const resumeButton = toPage(540, 1270);   // on the pause menu

const tally = checker(), check = tally.check;
// Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what Chromium writes) into RGBA rows.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unsupported PNG colour type');
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

// The level from above: mostly the island's grass, with buildings, the HUD and the stick; a
// blank or error page is one or two flat colours.
function looksLikeTheLevel(png) {
  const { width, height, rgba } = decodePng(png);
  const colours = new Set();
  let green = 0, black = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    const r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
    colours.add((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    if (g > r + 20 && g > b + 20) green++;
    if (r + g + b < 30) black++;
  }
  const n = width * height;
  return { colours: colours.size, green: green / n, black: black / n };
}

async function main() {
  const files = pageFiles(dir);
  let brotli = 0;
  for (const f of ['index.html', ...Object.values(files).map((f) => f.name)]) {
    if (!fs.existsSync(path.join(dir, f + '.br'))) throw new Error(`${dir}/${f}.br is missing: run make web`);
    brotli += fs.statSync(path.join(dir, f + '.br')).size;
  }
  console.log(`page files: ${(brotli / 1048576).toFixed(2)} MB with brotli`);
  check(brotli <= 1.0 * 1048576, 'the page files are at most 1.0 MB with brotli');

  const server = await serve(dir, 0, { log: () => {} });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-web-'));
  const browser = await launch(profile);
  const hiddenProfile = fs.mkdtempSync(path.join(os.tmpdir(), 'rubble-web-'));
  try {
    const page = await openTab(browser, profiles.tall);
    const log = new Console(page);
    const cdp = await page.createCDPSession();

    // First visit: a fresh profile has no save.
    await page.goto(url);
    const save = await log.waitFor(/^rubble: save (\S+) holds (\d+) of (\d+).*/, 20000);
    check(save && save.m[2] === '0', `a fresh profile starts without a save (${save ? save.m[0] : 'no save line'})`);
    const first = await log.waitFor(/^rubble: first frame at (\d+) ms/, 20000);
    check(!!first, 'the first frame is drawn');
    if (first) console.log(`first frame ${first.m[1]} ms after opening the page (budget 3000)`);
    const level = await log.waitFor(/^rubble: frame \d+ fps [\d.]+ vehicle at/, 30000);
    check(!!level, 'the level is playing (the vehicle exists)');
    if (!level) throw new Error('the level never started');
    await sleep(1500);  // the camera settles on the base
    const before = log.last(frameLine);

    // What SDL's audio callback hands the browser, block by block: the loudest sample and when.
    const hasAudio = await page.evaluate(() => {
      const sdl = Module['SDL2'], node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
      if (!node) return false;
      const play = node.onaudioprocess;
      window.rubbleBlocks = [];
      node.onaudioprocess = function (e) {
        play.call(this, e);
        let peak = 0;
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) {
          const d = e.outputBuffer.getChannelData(c);
          for (let i = 0; i < d.length; i++) peak = Math.max(peak, Math.abs(d[i]));
        }
        window.rubbleBlocks.push([performance.now(), peak]);
      };
      return true;
    });
    check(hasAudio, 'the page opens a sound device');
    const loudest = (from, to) => page.evaluate((a, b) => Math.max(0, ...window.rubbleBlocks
      .filter(([t]) => t >= a && t <= b).map(([, p]) => p)), from, to);
    const blocks = (from, to) => page.evaluate((a, b) =>
      window.rubbleBlocks.filter(([t]) => t >= a && t <= b).length, from, to);
    const now = () => page.evaluate(() => performance.now());

    // Drag the stick forward and hold it; meanwhile a second finger taps the audio toggle.
    const audioBefore = log.last(/^rubble: audio (on|off)/);
    const linesBeforeTap = log.lines.length;
    const dragStart = await now();
    await touch(cdp, 'touchStart', [{ ...stick, id: 0 }]);
    for (let i = 1; i <= 10; i++) {
      await touch(cdp, 'touchMove', [{ x: stick.x, y: stick.y - i * 6, id: 0 }]);
      await sleep(30);
    }
    const held = { x: stick.x, y: stick.y - 60, id: 0 }, tap = { ...audioToggle, id: 1 };
    await sleep(800);
    const tapTime = await now();
    // Chromium's touch end lists the fingers that lift.
    await touch(cdp, 'touchStart', [held, tap]);
    await sleep(100);
    await touch(cdp, 'touchEnd', [tap]);
    await sleep(1100);
    const atTap = log.last(frameLine);
    await sleep(1100);
    const after = log.last(frameLine);
    await touch(cdp, 'touchEnd', [held]);

    const framesBefore = Number(before[1]), framesAfter = Number(after[1]);
    check(framesAfter > framesBefore + 60, `frames advance (${framesBefore} -> ${framesAfter})`);
    const moved = Math.hypot(after[4] - before[4], after[6] - before[6]);
    check(moved > 2, `the stick drives the vehicle (moved ${moved.toFixed(2)} units, z ${before[6]} -> ${after[6]})`);
    const movedAfterTap = Math.hypot(after[4] - atTap[4], after[6] - atTap[6]);
    check(movedAfterTap > 1, `the stick keeps driving after the other finger's tap (${movedAfterTap.toFixed(2)} units)`);
    const audio = await log.waitFor(/^rubble: audio (on|off)/, 2000, linesBeforeTap);
    check(!!audio && (!audioBefore || audio.m[1] !== audioBefore[1]),
      `a second finger taps the audio toggle while the stick is held (${audio ? audio.m[0] : 'no toggle'})`);
    if (hasAudio) {
      // The browser lets sound start at the first touch; a fresh game plays with sound on.
      const state = await page.evaluate(() => Module['SDL2'].audioContext.state);
      const heard = await loudest(dragStart, tapTime);
      check(state === 'running' && heard > 0.001,
        `the game is heard once a finger touches the page (${state}, loudest ${heard.toFixed(4)})`);
      if (audio && audio.m[1] === 'off') {
        const end = await now();
        const late = await loudest(tapTime + 500, end), n = await blocks(tapTime + 500, end);
        check(n > 0 && late < 0.0001, `the audio toggle silences the game (${n} blocks, loudest ${late.toFixed(5)})`);
      }
    }
    const rates = [];
    for (const line of log.lines.slice(-6)) {
      const m = frameLine.exec(line), step = /step ([\d.]+) ms/.exec(line);
      if (m && +m[2] > 0) rates.push(`${(+m[2]).toFixed(0)} fps (${step ? step[1] : '?'} ms a frame in the game)`);
    }
    if (rates.length) console.log(`while playing: ${rates.join(', ')}`);

    const loadingShown = await page.$eval('#loading', (e) => getComputedStyle(e).display !== 'none');
    check(!loadingShown, 'the loading screen is gone');
    const shot = await page.screenshot({ type: 'png' });
    fs.writeFileSync(path.join(dir, '..', 'web-test.png'), shot);
    const look = looksLikeTheLevel(shot);
    check(look.colours > 200 && look.green > 0.2 && look.black < 0.5,
      `the screenshot shows the level (${look.colours} colours, ${(look.green * 100).toFixed(0)}% grass, ${(look.black * 100).toFixed(0)}% black)`);

    // The in-game pause lets the screen sleep; Resume keeps it awake again.
    const pausedFrom = log.lines.length;
    await tapOnce(cdp, pauseButton);
    const paused = await log.waitFor(/^rubble: game paused/, 3000, pausedFrom);
    const slept = await log.waitFor(/^rubble: screen may sleep/, 3000, pausedFrom);
    check(!!paused && !!slept, `the pause menu lets the screen sleep (${paused ? 'paused' : 'not paused'}, ${slept ? 'released' : 'still kept awake'})`);
    const resumedFrom = log.lines.length;
    await tapOnce(cdp, resumeButton);
    const resumedGame = await log.waitFor(/^rubble: game resumed/, 3000, resumedFrom);
    const awakeAgain = await log.waitFor(/^rubble: screen kept awake/, 3000, resumedFrom);
    check(!!resumedGame && !!awakeAgain, `Resume keeps the screen awake again (${resumedGame ? 'resumed' : 'still paused'}, ${awakeAgain ? 'kept awake' : 'may sleep'})`);

    // The save reaches IndexedDB within seconds of a change; a reload resumes it.
    const saved = await log.waitFor(/^rubble: saved/, 8000, 0);
    check(!!saved, 'the save is written back to IndexedDB');
    const toggled = audio ? audio.m[1] : null;
    // An earlier page's own copy of the toggle, saying the opposite, must not win over the save.
    if (toggled) await page.evaluate((v) => localStorage.setItem('rubble.audio', v), toggled === 'on' ? '0' : '1');
    const firstErrors = log.consoleErrors;
    log.reset();
    await page.reload();
    const again = await log.waitFor(/^rubble: save (\S+) holds (\d+) of (\d+).*/, 20000);
    check(again && Number(again.m[2]) > 0, `the reloaded page finds the stored values (${again ? again.m[0] : 'no save line'})`);
    if (toggled) {
      const kept = await log.waitFor(/^rubble: audio (on|off)/, 30000);
      const copy = await page.evaluate(() => localStorage.getItem('rubble.audio'));
      check(kept && kept.m[1] === toggled && copy === null,
        `the audio toggle keeps its state from the save (${kept ? kept.m[0] : 'no toggle line'}, old copy ${copy === null ? 'gone' : copy})`);
    }
    const resumed = await log.waitFor(/^rubble: frame \d+ fps [\d.]+ vehicle at/, 30000);
    check(!!resumed, 'the reloaded page plays the level');
    check(firstErrors.length + log.consoleErrors.length === 0,
      `the console shows no errors${[...firstErrors, ...log.consoleErrors].map((e) => '\n  ' + e).join('')}`);

    // A wider screen: the canvas is the largest centred 9:16 box, drawn at the box's own size.
    await page.setViewport({ ...viewport, width: 1280, height: 720, isMobile: false });
    await sleep(1000);
    const box = await page.$eval('#canvas', (c) => {
      const r = c.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height };
    });
    const centred = Math.abs(box.h - 720) < 1 && Math.abs(box.w - 405) < 1 && Math.abs(box.x - 437.5) < 1;
    check(centred && Math.abs(box.pw / box.ph - 9 / 16) < 0.01,
      `a landscape screen letterboxes the page (canvas ${box.w}x${box.h} at ${box.x}, drawn ${box.pw}x${box.ph})`);
    await page.setViewport(viewport);

    // A damaged save in IndexedDB is moved aside as on the desktop, and play starts fresh. It is
    // planted from another page of the site, once the game's own write-back on leaving is done.
    await page.goto(url + 'no-game-here');
    await sleep(1500);
    await page.evaluate(() => new Promise((resolve, reject) => {
      // IDBFS keeps the files of the folder mounted at /data in a database of that name.
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('FILE_DATA', 'readwrite');
        const files = tx.objectStore('FILE_DATA');
        files.delete('/data/rubble/save.db-wal');
        files.delete('/data/rubble/save.db-shm');
        files.put({ timestamp: new Date(), mode: 0o100666,
          contents: new TextEncoder().encode('not a database '.repeat(300)) }, '/data/rubble/save.db');
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error);
      };
    }));
    log.reset();
    await page.goto(url);
    const damaged = await log.waitFor(/save file '\/data\/rubble\/save\.db' is damaged.*moved aside to '([^']+)'/, 20000);
    check(!!damaged, `a damaged save is reported and moved aside (${damaged ? damaged.m[0] : 'no report'})`);
    const fresh = await log.waitFor(/^rubble: save (\S+) holds (\d+) of (\d+)/, 20000);
    check(fresh && fresh.m[2] === '0', `play starts from a fresh save (${fresh ? fresh.m[0] : 'no save line'})`);
    const playing = await log.waitFor(/^rubble: frame \d+ fps [\d.]+ vehicle at/, 30000);
    check(!!playing, 'the page plays the level after a damaged save');
    if (damaged) {
      // The moved file reaches IndexedDB with the rest of the folder: nothing the player had is
      // thrown away.
      await log.waitFor(/^rubble: saved/, 8000, damaged.index);
      const kept = await page.evaluate((aside) => new Promise((resolve) => {
        const open = indexedDB.open('/data');
        open.onerror = () => resolve(-1);
        open.onsuccess = () => {
          const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(aside);
          get.onsuccess = () => resolve(get.result && get.result.contents ? get.result.contents.length : -1);
          get.onerror = () => resolve(-1);
        };
      }), damaged.m[1]);
      check(kept === 'not a database '.length * 300, `the damaged file is kept in IndexedDB (${kept} bytes at ${damaged.m[1]})`);
    }
    check(log.errors.length === 0, `no page errors${log.errors.length ? ': ' + log.errors.join('; ') : ''}`);

    // Hiding the page writes the save back at once: a fresh game, hidden soon after its first
    // frame with the periodic write-back held off, then the browser killed, keeps its values.
    const phone = await launch(hiddenProfile);
    const first2 = await phone.newPage();
    const hideLog = new Console(first2);
    await first2.evaluateOnNewDocument(() => {
      const every = window.setInterval;
      window.setInterval = (f, ms, ...rest) => (ms === 2000 ? 0 : every(f, ms, ...rest));
    });
    await first2.goto(url);
    const started = await hideLog.waitFor(/^rubble: first frame/, 20000);
    await sleep(300);
    await first2.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await sleep(500);
    phone.process().kill('SIGKILL');
    await new Promise((r) => (phone.process().exitCode !== null ? r() : phone.process().once('exit', r)));
    const phoneAgain = await launch(hiddenProfile);
    const second2 = await phoneAgain.newPage();
    const againLog = new Console(second2);
    await second2.goto(url);
    const kept = await againLog.waitFor(/^rubble: save (\S+) holds (\d+) of (\d+).*/, 20000);
    await phoneAgain.close();
    check(!!started && kept && Number(kept.m[2]) > 0,
      `a page hidden and then killed keeps its save (${kept ? kept.m[0] : 'no save line'})`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(hiddenProfile, { recursive: true, force: true });
  }
}

main().then(() => {
  console.log(tally.failures ? `test-web: ${tally.failures} check(s) failed` : 'test-web: all checks passed');
  process.exit(tally.failures ? 1 : 0);
}, (error) => {
  console.error(`test-web: ${error.stack || error}`);
  process.exit(1);
});
