// window.skyvolley.ready, as the game's page offers it: resolves when the one frame is presented.
(function () {
  var resolve;
  window.skyvolley = { ready: new Promise(function (r) { resolve = r; }) };
  Module.svFramePresented = function () { resolve(performance.now()); };
})();
