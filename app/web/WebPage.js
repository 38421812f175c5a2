// Runs inside the generated module before main: mounts the save folder on IndexedDB, loads it,
// and writes it back a moment after every change and whenever the page is hidden or closed.
// It also keeps the page's own setting, the audio toggle (1 on, 0 off, -1 never set).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('rubble-save');
  FS.syncfs(true, function (error) {
    if (error) err('rubble: cannot read the saved game: ' + error);
    removeRunDependency('rubble-save');
  });
});

(function () {
  var busy = false, again = false, lastStamp = '';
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
  function persist() {
    if (busy) { again = true; return; }
    busy = true;
    lastStamp = stamp();
    FS.syncfs(false, function (error) {
      busy = false;
      if (error) err('rubble: cannot write the saved game: ' + error);
      else out('rubble: saved');
      if (again) { again = false; persist(); }
    });
  }
  Module['rubblePersist'] = persist;
  // On the way out there is no time for syncfs's round trips: every file of the folder goes to
  // the database it keeps open, in one transaction issued at once.
  function persistNow() {
    var db = IDBFS.dbs['/data'], tx;
    try { tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite'); } catch (e) { persist(); return; }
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
    if (!runtimeInitialized) return;
    if (stamp() !== lastStamp) persist();
  }, 2000);
  function leave(quitting) {
    if (!runtimeInitialized) return;
    if (quitting && Module['_rubble_web_quit']) Module['_rubble_web_quit']();
    else if (Module['_rubble_web_flush']) Module['_rubble_web_flush']();
    persistNow();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') leave(false);
  });
  window.addEventListener('pagehide', function () { leave(true); });
})();

Module['rubbleAudio'] = function () {
  var v = null;
  try { v = localStorage.getItem('rubble.audio'); } catch (e) {}
  return v === '1' ? 1 : v === '0' ? 0 : -1;
};
Module['rubbleSetAudio'] = function (on) {
  try { localStorage.setItem('rubble.audio', on ? '1' : '0'); } catch (e) {}
};
