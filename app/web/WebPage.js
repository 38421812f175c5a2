// Runs inside the generated module before main. It keeps the save: one tab of the site plays on
// it at a time (a Web Lock), the folder is mounted on IndexedDB and loaded once this tab holds
// the lock, written back a moment after every change and whenever the page is hidden or closed,
// and never written by a tab whose copy is older than the stored one. It makes the page behave
// like an app: a hidden page stops the game and its sound and comes back where it was, sound
// starts at the first touch, the game's pulses vibrate the phone, the screen stays awake while
// playing and may sleep while the game's pause menu is open.
(function () {
  var LOCK = 'rubble-save', GENERATION = 'rubble.saveGeneration', TAKE = 'rubble.take';
  // Set once another tab has the save (or this tab's copy fell behind): nothing more is written.
  var gaveUp = false;
  var generation = 0;  // the stored copy this tab's files descend from
  var releaseLock = null;
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('rubble') : null;

  function note(text) { out('rubble: ' + text); }
  function storedGeneration() {
    try { return Number(localStorage.getItem(GENERATION)) || 0; } catch (e) { return generation; }
  }
  // True when this tab may write: no newer copy is stored (a count that went missing, with the
  // browser's storage cleared in part, is no newer copy). The count goes up before the write
  // starts, so a second writer sees at once that it fell behind.
  function claimWrite() {
    if (gaveUp) return false;
    if (storedGeneration() > generation) {
      note('the save was changed by another tab; this tab no longer writes it');
      stop('Rubble is playing in another tab.');
      return false;
    }
    generation += 1;
    try { localStorage.setItem(GENERATION, String(generation)); } catch (e) {}
    return true;
  }

  function overlay(text) {
    var box = document.getElementById('elsewhere');
    if (!box) return;
    document.getElementById('elsewhere-text').textContent = text;
    box.style.display = text ? 'flex' : 'none';
    document.body.classList.toggle('elsewhere', !!text);
  }

  // Waits for the lock (the other tab hands it over once its state is written), then plays here.
  var asked = false;
  function takeOver(start) {
    if (asked) return;
    asked = true;
    overlay('');
    if (channel) channel.postMessage({ type: 'take' });
    navigator.locks.request(LOCK, function () { return hold(start); });
  }
  function hold(start) {
    note('this tab holds the save');
    start();
    return new Promise(function (resolve) { releaseLock = resolve; });
  }
  // Called with the game's start once the save may be read.
  function whenSaveIsOurs(start) {
    if (!navigator.locks) { start(); return; }  // no Web Locks: the generation check still holds
    var button = document.getElementById('elsewhere-play');
    if (button) button.onclick = function () { takeOver(start); };
    var taking = false;
    try { taking = sessionStorage.getItem(TAKE) === '1'; sessionStorage.removeItem(TAKE); } catch (e) {}
    if (taking) { takeOver(start); return; }
    // A reloaded tab's previous page lets go of the lock a moment after this page starts.
    (function attempt(left) {
      navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
        if (lock) return hold(start);
        if (left > 0) { setTimeout(function () { attempt(left - 1); }, 250); return undefined; }
        note('the game is open in another tab');
        overlay('Rubble is open in another tab.');
        return undefined;
      });
    })(4);
  }

  // This tab stops playing for good: the game halts, the sound stops, the lock goes. "Play here"
  // reloads the page, which then takes the save back.
  function stop(text) {
    gaveUp = true;
    if (runtimeInitialized && Module['pauseMainLoop']) Module['pauseMainLoop']();
    suspendAudio();
    letSleep();
    if (releaseLock) { releaseLock(); releaseLock = null; }
    var button = document.getElementById('elsewhere-play');
    if (button) button.onclick = function () {
      try { sessionStorage.setItem(TAKE, '1'); } catch (e) {}
      location.reload();
    };
    overlay(text);
  }

  if (channel) channel.onmessage = function (event) {
    if (!event.data || event.data.type !== 'take' || gaveUp || !releaseLock) return;
    // Another tab asks for the save: write ours completely first, then let go.
    note('another tab takes the save');
    if (!runtimeInitialized) { stop('Rubble is playing in another tab.'); return; }
    if (Module['_rubble_web_flush']) Module['_rubble_web_flush']();
    if (Module['pauseMainLoop']) Module['pauseMainLoop']();
    persist(function () { stop('Rubble is playing in another tab.'); });
  };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['XDG_DATA_HOME'] = '/data';
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('rubble-save');
    whenSaveIsOurs(function () {
      FS.syncfs(true, function (error) {
        if (error) err('rubble: cannot read the saved game: ' + error);
        generation = storedGeneration();
        lastStamp = stamp();
        if (!gaveUp) removeRunDependency('rubble-save');
      });
    });
  });

  var busy = false, again = [], lastStamp = '';
  // Every file of the save folder with its change time and size.
  function stamp() {
    var newest = '';
    function walk(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.forEach(function (name) {
        if (name === '.' || name === '..') return;
        var full = path + '/' + name, st = FS.stat(full);
        if (FS.isDir(st.mode)) walk(full);
        else newest += full + ':' + st.mtime.getTime() + ':' + st.size + ';';
      });
    }
    walk('/data');
    return newest;
  }
  // Writes the folder back; `done` runs once it is stored (or could not be).
  function persist(done) {
    if (busy) { again.push(done || null); return; }
    if (!claimWrite()) { if (done) done(); return; }
    busy = true;
    lastStamp = stamp();
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) err('rubble: cannot write the saved game: ' + error);
      else note('saved');
      if (done) done();
      if (again.length) {
        var waiting = again;
        again = [];
        persist(function () { waiting.forEach(function (f) { if (f) f(); }); });
      }
    });
  }
  Module['rubblePersist'] = function () { persist(null); };
  // On the way out there is no time for syncfs's round trips: every file of the folder goes to
  // the database it keeps open, in one transaction issued at once.
  function persistNow() {
    var db = IDBFS.dbs['/data'], tx;
    if (!db) { persist(null); return; }
    try { tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite'); } catch (e) { persist(null); return; }
    if (!claimWrite()) { try { tx.abort(); } catch (e) {} return; }
    var files = tx.objectStore(IDBFS.DB_STORE_NAME);
    (function walk(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.forEach(function (name) {
        if (name === '.' || name === '..') return;
        var full = path + '/' + name;
        IDBFS.loadLocalEntry(full, function (error, entry) {
          if (error) return;
          files.put(entry, full);
          if (FS.isDir(entry['mode'])) walk(full);
        });
      });
    })('/data');
    if (tx.commit) tx.commit();
    lastStamp = stamp();
  }
  // SQLite commits every change at once; the files follow within two seconds.
  setInterval(function () {
    if (!runtimeInitialized || gaveUp) return;
    if (stamp() !== lastStamp) persist(null);
  }, 2000);
  function leave(quitting) {
    if (!runtimeInitialized || gaveUp) return;
    if (quitting && Module['_rubble_web_quit']) Module['_rubble_web_quit']();
    else if (Module['_rubble_web_flush']) Module['_rubble_web_flush']();
    persistNow();
  }

  // Sound: SDL's context, suspended while the page is hidden and started by the first touch.
  var audioWanted = true;  // false while hidden
  function audioContext() { var sdl = Module['SDL2']; return sdl && sdl.audioContext; }
  function suspendAudio() {
    var ctx = audioContext();
    if (ctx && ctx.state === 'running') ctx.suspend();
  }
  function resumeAudio() {
    var ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && audioWanted && !gaveUp) ctx.resume();
  }
  ['touchstart', 'touchend', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });

  // The screen stays on while the game plays; the browser drops the lock when the page hides.
  var wakeLock = null, asking = false, gamePaused = false;
  function mayKeepAwake() {
    return !gaveUp && !gamePaused && document.visibilityState === 'visible';
  }
  function keepAwake() {
    if (!navigator.wakeLock || wakeLock || asking || !mayKeepAwake()) return;
    asking = true;
    navigator.wakeLock.request('screen').then(function (lock) {
      asking = false;
      // The game may have paused meanwhile (a page shown again opens its pause menu).
      if (!mayKeepAwake()) { lock.release().then(null, function () {}); return; }
      wakeLock = lock;
      note('screen kept awake');
      lock.addEventListener('release', function () { if (wakeLock === lock) wakeLock = null; });
    }, function () { asking = false; });
  }
  function letSleep() {
    if (!wakeLock) return;
    var lock = wakeLock;
    wakeLock = null;
    lock.release().then(function () { note('screen may sleep'); }, function () {});
  }
  Module['rubblePlaying'] = keepAwake;
  // The game's pause menu opened (1) or closed (0).
  Module['rubbleGamePaused'] = function (paused) {
    gamePaused = !!paused;
    if (gamePaused) letSleep(); else keepAwake();
  };

  var pausedHere = false;
  // A hidden page: the game stops where it is (SDL tells it the window is hidden, as a desktop
  // window's minimising does), its sound stops and the save is written; all of it comes back on
  // return.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      audioWanted = false;
      suspendAudio();
      letSleep();
      leave(false);
      if (runtimeInitialized && !gaveUp && !pausedHere && Browser.mainLoop.func) {
        Module['pauseMainLoop']();
        pausedHere = true;
      }
      note('hidden: paused');
    } else {
      audioWanted = true;
      if (!runtimeInitialized || gaveUp || !pausedHere) return;
      pausedHere = false;
      Module['resumeMainLoop']();
      resumeAudio();
      keepAwake();
      note('shown: playing');
    }
  });
  window.addEventListener('pagehide', function () { leave(true); });

  // The share of the capped pixel ratio the drawing buffer gets: SDL sizes the buffer again on a
  // resize event.
  Module['rubbleSetDensity'] = function (density) {
    if (Module['rubbleDensity'] === density) return;
    Module['rubbleDensity'] = density;
    window.dispatchEvent(new Event('resize'));
  };

  // The game's haptic pulses, while its vibration toggle is on.
  Module['rubbleVibrate'] = function (ms) {
    if (document.visibilityState === 'visible' && navigator.vibrate) navigator.vibrate(ms);
  };
})();

// An earlier page kept its own copy of the audio toggle here; the save holds the setting now.
try { localStorage.removeItem('rubble.audio'); } catch (e) {}
