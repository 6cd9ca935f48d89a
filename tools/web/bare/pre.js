// window.skyvolley.ready and timing(), as the game's page offers them: ready resolves when the
// one frame is presented, at that many ms after navigation.
(function () {
  var resolve;
  var presented = null;
  window.skyvolley = {
    ready: new Promise(function (r) { resolve = r; }),
    timing: function () { return { firstMenuFrame: presented, frames: [] }; }
  };
  Module.svFramePresented = function () {
    presented = performance.now();
    resolve(presented);
  };
})();
