// Inside the module (emcc --pre-js): the page's parts that need the module's file system and
// functions. page.js made `Module` (its svPage hooks, svFiles) before the module loads.
//
// Stored values live in the browser's storage: IndexedDB (IDBFS) is mounted over /libsdl,
// where SDL keeps every per-user pref path of a web build, and read in before the game starts.
// After each save (platform/app/page.cpp hears of it from the preferences store) the folder is
// written back at once, and the game told when that write-back has ended: only then does a
// player's save count as kept.

var svStorage = '/libsdl';

// The stored values are read in while the WebAssembly still downloads and compiles (once
// this script has run, IDBFS is there): a fresh profile's first open of the database creates
// it, and each read is a round trip to the browser; the game starts once they are in.
Promise.resolve().then(function () {
  FS.mkdirTree(svStorage);
  FS.mount(IDBFS, {}, svStorage);
  addRunDependency('sv-storage');
  FS.syncfs(true, function (error) {
    // Without the browser's storage (a private window may refuse it) the game still runs;
    // its best score lasts as long as the page.
    if (error) console.warn('Sky Volley: stored values are not kept (' + error + ')');
    removeRunDependency('sv-storage');
  });
});

Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].push(function () {
  var files = Module['svFiles'] || {};
  Object.keys(files).forEach(function (path) {
    var folder = path.replace(/\/[^\/]*$/, '');
    if (folder) FS.mkdirTree(folder);
    FS.writeFile(path, String(files[path]));
  });
  // Everything is downloaded: the status line has nothing more to say, and without it the
  // game starts at once rather than a "Running..." timer later.
  delete Module['setStatus'];
});

(function () {
  var syncing = false, again = false, failed = false;
  var latest = -1;  // the newest save the game asked to keep (-1: none to confirm)
  var waiting = [];

  // One write-back at a time; saves made while one runs are written by the next. When one
  // ends, the game hears that the saves before it began are kept (or must be made again).
  function writeBack(save) {
    if (save > latest) latest = save;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    var upTo = latest;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error && !failed) {
        failed = true;  // said once: a storage that refuses writes refuses them all
        console.warn('Sky Volley: a save did not reach the browser\'s storage (' + error + ')');
      }
      if (upTo >= 0) {
        ccall('sv_page_stored', null, ['number', 'number', 'string'],
              [upTo, error ? 0 : 1, error ? String(error) : '']);
      }
      if (again) {
        again = false;
        writeBack(-1);
        return;
      }
      var done = waiting;
      waiting = [];
      done.forEach(function (resolve) { resolve(); });
    });
  }

  Module['svPage']['saved'] = writeBack;
  // Resolves once every save so far is in the browser's storage.
  Module['svStored'] = function () {
    if (!syncing) return Promise.resolve();
    return new Promise(function (resolve) { waiting.push(resolve); });
  };
  // Leaving the page writes back what a save may still hold (it normally holds nothing).
  addEventListener('pagehide', function () {
    if (Module['calledRun']) writeBack(-1);
  });

  Module['svState'] = function () {
    var text = UTF8ToString(Module['_sv_page_state']());
    if (text.charAt(0) === '!') throw new Error(text.slice(1));
    return text;
  };
  Module['svWhere'] = function (name) {
    var top = stackSave();
    var out = stackAlloc(16);
    var box = null;
    if (ccall('sv_page_where', 'number', ['string', 'number'], [name, out])) {
      box = { x: HEAPF32[out >> 2], y: HEAPF32[(out >> 2) + 1],
              width: HEAPF32[(out >> 2) + 2], height: HEAPF32[(out >> 2) + 3] };
    }
    stackRestore(top);
    return box;
  };
  Module['svRun'] = function (line, ticket) {
    return ccall('sv_page_run', 'string', ['string', 'number'], [line, ticket]);
  };
})();
