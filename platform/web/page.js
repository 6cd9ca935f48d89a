// The page around the game: its command line from the URL, window.skyvolley for tools and
// tests, the browser events the game must hear of (hidden page, blur, first touch for sound),
// the end of a run, and a clear line when the game cannot start. What needs the module's own
// file system and functions is in pre.js, which the build puts inside the module.
'use strict';

(function () {
  var statusLine = document.getElementById('status');
  var canvas = document.getElementById('canvas');

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
  }

  // Options that take no value; every other one is followed by its value.
  var FLAGS = ['headless', 'offline', 'autoplay', 'help', 'version'];

  // `?seed=1&frames=600&headless` is `--seed 1 --frames 600 --headless`, in the query's order.
  function commandLine(query) {
    var args = [];
    new URLSearchParams(query).forEach(function (value, name) {
      args.push('--' + name);
      if (value !== '' || FLAGS.indexOf(name) < 0) args.push(value);
    });
    return args;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Sky Volley cannot start: this browser does not run WebAssembly.', true);
    return;
  }

  var args = commandLine(location.search);
  var headless = args.indexOf('--headless') >= 0;
  var lastError = '';
  var LOG_LEVELS = { CRITICAL: 'error', ERROR: 'error', WARN: 'warn' };
  var logLevel = 'log';
  var running = false;
  var endedStatus = null;

  var readyResolve, readyReject;
  var ready = new Promise(function (resolve, reject) {
    readyResolve = resolve;
    readyReject = reject;
  });
  ready.catch(function () {});  // a run that ends before its menu is reported by `ended`
  var endedResolve;
  var ended = new Promise(function (resolve) { endedResolve = resolve; });

  var tickets = new Map();
  var nextTicket = 1;

  // Main-thread time of each frame (the browser's animation-frame callback, around the
  // module's frame), kept for the benchmarks; the most recent 4096.
  var frameTimes = [];
  var frameStart = 0;
  var frameCount = 0;
  var firstMenuFrameAt = null;

  function started() {
    if (!running && endedStatus === null) throw new Error('Sky Volley has not started yet');
  }

  window.skyvolley = {
    // Resolves at the first menu frame; rejects when the run ends before it.
    ready: ready,
    // Resolves with the exit status when the run ends.
    ended: ended,
    // The snapshot as JSON text, as --state writes it (the last one once the run has ended).
    state: function () {
      started();
      return Module.svState();
    },
    // One script command, as in a script file (its frame may be left out), run at the start
    // of the next frame: resolves once it ran, rejects with the reason it was refused or failed.
    run: function (line) {
      return new Promise(function (resolve, reject) {
        started();
        var ticket = nextTicket++;
        tickets.set(ticket, { resolve: resolve, reject: reject });
        var refused = Module.svRun(String(line), ticket);
        if (refused) {
          tickets.delete(ticket);
          reject(new Error(refused));
        }
      });
    },
    // Where the active UI object `name` (or "ads:banner", "ads:close") is on the page, in CSS
    // pixels from the viewport's top-left, or null: what a test taps.
    where: function (name) {
      started();
      var box = Module.svWhere(String(name));
      if (!box || !canvas.width) return box;
      var scale = canvas.clientWidth / canvas.width;
      return { x: box.x * scale, y: box.y * scale,
               width: box.width * scale, height: box.height * scale };
    },
    // Resolves once every save the game has made is in the browser's storage.
    stored: function () { return Module.svStored(); },
    // Milliseconds after navigation of the first menu frame, the main-thread times of the
    // recent frames (the last 4096) and how many frames were timed in all.
    timing: function () {
      return { firstMenuFrame: firstMenuFrameAt, frames: frameTimes.slice(), frameCount: frameCount };
    },
  };

  function showEnd(status) {
    if (headless) {
      say('Headless run ended (status ' + status + ').', status !== 0);
      return;
    }
    say('');
    document.getElementById('ended-title').textContent =
        status === 0 ? 'Thanks for playing!' : 'Sky Volley stopped';
    document.getElementById('ended-detail').textContent = status === 0 ? '' : lastError;
    var panel = document.getElementById('ended');
    panel.hidden = false;
    // The web has no quit: the page stays, and a tap starts a new game from the boot.
    panel.addEventListener('click', function () { location.reload(); });
    document.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' || e.key === ' ') location.reload();
    });
    document.getElementById('again').focus();
  }

  // The game's lines reach the console a task's worth at a time (those of one level in a row
  // as one entry, their lines kept): each console call costs the page some tenths of a
  // millisecond, and more with a debugger or test driver listening; a start-up logs a few dozen.
  var logged = [];
  function log(level, text) {
    var last = logged[logged.length - 1];
    if (!last) queueMicrotask(flushLog);
    if (last && last.level === level) last.lines.push(text);
    else logged.push({ level: level, lines: [text] });
  }
  function flushLog() {
    var entries = logged;
    logged = [];
    entries.forEach(function (e) { console[e.level](e.lines.join('\n')); });
  }

  // What the module calls (platform/app/page.cpp).
  var pageHooks = {
    ready: function () {
      firstMenuFrameAt = performance.now();
      say('');
      readyResolve();
    },
    done: function (ticket, error) {
      var t = tickets.get(ticket);
      if (!t) return;
      tickets.delete(ticket);
      if (error) t.reject(new Error(error)); else t.resolve();
    },
    ended: function (status) {
      running = false;
      endedStatus = status;
      readyReject(new Error('the run ended before its first menu frame (status ' + status + ')'));
      endedResolve(status);
      showEnd(status);
    },
  };

  // A hidden tab or a page without the focus pauses a game, as a phone's focus loss does; the
  // browser stops animation frames while hidden, so the game hears of it when it comes back.
  var hasFocus = true;
  function setFocus(focused) {
    if (!running || focused === hasFocus) return;
    hasFocus = focused;
    Module._sv_page_focus(focused ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () {
    var visible = document.visibilityState === 'visible';
    setFocus(visible);
    // A hidden page is silent, as a window in the background is: browsers would keep mixing.
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && !visible && context.state === 'running') context.suspend();
    if (context && visible && context.state === 'suspended') context.resume();
  });
  window.addEventListener('blur', function () { setFocus(false); });
  window.addEventListener('focus', function () {
    if (document.visibilityState === 'visible') setFocus(true);
  });

  // Browsers keep sound off until the player touches the page: SDL's audio context is
  // resumed by the first touch, click or key (and again if the browser suspends it later).
  function resumeAudio() {
    var sdl = Module.SDL2;
    var context = sdl && sdl.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });
  // A finger is the game's pointer only: no scrolling, zooming, or the mouse events a browser
  // makes up after a touch (the game would see every tap twice).
  ['touchstart', 'touchmove', 'touchend'].forEach(function (type) {
    canvas.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  window.Module = {
    arguments: args,
    canvas: canvas,
    // Files a host page or a test puts in the page's file system before the game starts
    // (path -> text), for `script=` and the like.
    svFiles: window.skyvolleyFiles || {},
    svPage: pageHooks,
    print: function (text) { log('log', text); },
    printErr: function (text) {
      // The game's one-line errors ("skyvolley: …") are the page's to show; its log lines
      // carry their level ("ERROR: …"), and a line without one continues the one before.
      if (text.indexOf('skyvolley: ') === 0) {
        lastError = text.slice('skyvolley: '.length);
        log('error', text);
        say(lastError, true);
        return;
      }
      var level = /^([A-Z]+): /.exec(text);
      if (level) logLevel = LOG_LEVELS[level[1]] || 'log';
      log(logLevel, text);
    },
    setStatus: function (text) {
      // Emscripten's download progress, until the game draws.
      if (!running && endedStatus === null && text) say(text.replace(/\(.*\)/, '').trim());
    },
    onRuntimeInitialized: function () { running = true; },
    onAbort: function (what) {
      var reason = String(what || 'unknown error');
      if (!running && endedStatus === null)
        say('Sky Volley cannot start: its WebAssembly program failed to load (' + reason + ').', true);
      else
        say('Sky Volley stopped: ' + reason + '. Reload the page to play again.', true);
      running = false;
    },
    preMainLoop: function () { frameStart = performance.now(); },
    postMainLoop: function () {
      if (frameTimes.length >= 4096) frameTimes.shift();
      frameTimes.push(performance.now() - frameStart);
      ++frameCount;
    },
  };

  // A browser's first audio context takes it some 70 to 90 ms to make (its audio service
  // starts), on the main thread. Made once the WebAssembly has begun compiling (which goes on
  // off the main thread while the bytes stream in), that time passes during the download and
  // the compile rather than before the first frame, when the game opens its sound device: SDL
  // takes the context it finds. A headless run opens no sound device.
  function makeAudioContext() {
    var sdl = (Module.SDL2 = Module.SDL2 || {});
    if (sdl.audioContext || typeof AudioContext === 'undefined') return;
    try {
      sdl.audioContext = new AudioContext();
    } catch (e) {
      // SDL tries again itself and plays silently without one.
    }
  }

  // The WebAssembly is fetched and compiled from here, as the page starts, rather than once
  // the module's script has downloaded and run (some 50 ms later); the module instantiates
  // what was compiled. Where it cannot compile as it streams (a host that serves it under
  // another type), it compiles from the downloaded bytes.
  function compileGame() {
    var url = 'skyvolley.wasm';
    if (typeof WebAssembly.compileStreaming === 'function') {
      return WebAssembly.compileStreaming(fetch(url, { credentials: 'same-origin' }))
        .catch(function () { return compileFromBytes(url); });
    }
    return compileFromBytes(url);
  }
  function compileFromBytes(url) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(function (bytes) { return WebAssembly.compile(bytes); });
  }
  var compiled = compileGame();
  compiled.catch(function () {});  // told when the module asks for it
  if (!headless) setTimeout(makeAudioContext, 0);
  window.Module.instantiateWasm = function (imports, receive) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        receive(instance, module);
      });
    }).catch(function (e) {
      Module.onAbort(e && e.message ? e.message : e);
    });
    return {};  // the exports come to `receive`
  };

  var game = document.createElement('script');
  game.src = 'skyvolley.js';
  game.onerror = function () {
    say('Sky Volley cannot start: its WebAssembly program did not load. Check the connection and reload.', true);
  };
  document.body.appendChild(game);

  // Installable and playable offline: the service worker keeps this build. It is registered
  // once the menu is up, so its downloads never compete with the game's own.
  if ('serviceWorker' in navigator && !headless) {
    ready.then(function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('Sky Volley: no offline copy: ' + e.message);
      });
    });
  }
})();
