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

// Large pictures decoded by the browser's own image decoder, in a worker of the page's while
// the game starts on the main thread (platform/render/browser_images.h): the PNG's bytes as
// they are in the file system, its pixels as they are in the file (no colour-space
// conversion, alpha not premultiplied, as the game's own reader gives them). The worker's
// decode needs nothing of the busy main thread but the one message that brings the picture
// back. Each is taken once, into a texture.
(function () {
  var decoded = {};  // file -> {picture, failed, early}
  var worker = null;
  var broken = false;
  var looping = false;  // the game's first frame has begun
  function decoder() {
    if (worker || typeof Worker !== 'function' || typeof createImageBitmap !== 'function')
      return worker;
    var source =
        'onmessage = function (e) {\n' +
        '  var file = e.data.file;\n' +
        '  createImageBitmap(new Blob([e.data.bytes], { type: "image/png" }),\n' +
        '                    { premultiplyAlpha: "none", colorSpaceConversion: "none" })\n' +
        '    .then(function (picture) { postMessage({ file: file, picture: picture }, [picture]); },\n' +
        '          function () { postMessage({ file: file, picture: null }); });\n' +
        '};\n';
    try {
      var url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      worker = new Worker(url);  // the URL stays: the worker's script loads after this
    } catch (e) {
      return null;
    }
    worker.onmessage = function (e) {
      var entry = decoded[e.data.file];
      var picture = e.data.picture;
      if (!entry || !picture) {
        if (entry) entry.failed = true;
        if (picture) picture.close();
        return;
      }
      entry.picture = picture;
      // One not taken soon (the window drew in software after all) is let go.
      setTimeout(function () {
        if (decoded[e.data.file] === entry) {
          delete decoded[e.data.file];
          picture.close();
        }
      }, 30000);
    };
    // A worker that cannot run (a host's content policy refusing it) decodes nothing more.
    worker.onerror = function () {
      broken = true;
      Object.keys(decoded).forEach(function (file) { decoded[file].failed = true; });
    };
    return worker;
  }
  // Headless, nothing is drawn.
  var drawn = (Module['arguments'] || []).indexOf('--headless') < 0;
  // Started now, while the page still downloads: a worker's start needs the main thread, which
  // the game's start-up keeps busy until its first frame.
  if (drawn) decoder();
  Module['svDecodeAhead'] = function (file) {
    if (decoded[file] || !drawn || broken) return;
    var w = decoder();
    if (!w) return;
    var entry = decoded[file] = { picture: null, failed: false, early: !looping };
    try {
      var bytes = FS.readFile(file);  // a copy, handed over to the worker
      w.postMessage({ file: file, bytes: bytes.buffer }, [bytes.buffer]);
    } catch (e) {
      entry.failed = true;
    }
  };
  // The browser hands the worker's picture over only once its main thread is free, which the
  // game's start-up leaves it first between frames: the first frame waits (an animation frame
  // at a time, up to kWaitMs in all) for a picture asked for before it, rather than reading
  // the file itself. Later scenes never wait: they read what is not in.
  var kWaitMs = 50;
  var firstTry = null;
  var hidden = false;
  var timed = Module['preMainLoop'];
  Module['preMainLoop'] = function () {
    if (!looping) {
      var now = performance.now();
      if (firstTry === null) firstTry = now;
      var waiting = now - firstTry < kWaitMs && Object.keys(decoded).some(function (file) {
        var e = decoded[file];
        return e.early && !e.picture && !e.failed;
      });
      // The browser paints the page meanwhile: without the canvas, which nothing has drawn
      // yet, that paint does not read back the WebGL frame (tens of milliseconds in software).
      var canvas = Module['canvas'];
      if (waiting) {
        if (canvas && !hidden) canvas.style.visibility = 'hidden';
        hidden = true;
        return false;
      }
      if (canvas && hidden) canvas.style.visibility = '';
      looping = true;
    }
    return timed ? timed() : undefined;
  };
  function take(file, width, height) {
    var entry = decoded[file];
    if (!entry || !entry.picture) return null;
    if (entry.picture.width !== width || entry.picture.height !== height) {
      entry.picture.close();
      entry.picture = null;
      entry.failed = true;
      return null;
    }
    return entry.picture;
  }
  Module['svDecoded'] = function (file, width, height) {
    return take(file, width, height) ? 1 : 0;
  };
  // Fills the texture bound (by SDL) with the decoded picture and lets the picture go.
  Module['svFillTexture'] = function (file, width, height) {
    var picture = take(file, width, height);
    if (!picture) return 0;
    delete decoded[file];
    try {
      GLctx.texSubImage2D(GLctx.TEXTURE_2D, 0, 0, 0, GLctx.RGBA, GLctx.UNSIGNED_BYTE, picture);
    } catch (e) {
      return 0;
    } finally {
      picture.close();
    }
    return GLctx.getError() === GLctx.NO_ERROR ? 1 : 0;
  };
})();
