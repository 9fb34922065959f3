// engine/web/web_pre.js: runs before the program starts (emcc --pre-js). It mounts the data folder on
// IndexedDB and loads it before main() opens the store, sets the environment the game reads its folders
// from, and wires the page's events the game needs: the back button, and saving when the page is hidden.
//
// Module.spritzelDataFolder = 'memory' (the page's ?data=memory) keeps progress in memory only.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const folder = '/data';
  FS.mkdirTree(folder);
  ENV.SPRITZEL_DATA_DIR = folder;
  ENV.SPRITZEL_ASSETS_DIR = '/assets';
  if (Module.spritzelDataFolder === 'memory') {
    Module.spritzelFlushDataFolder = function () {};
    return;
  }
  FS.mount(IDBFS, {}, folder);
  addRunDependency('spritzel-data-folder');
  FS.syncfs(true, function (error) {
    if (error) {
      err('data folder: could not load it from IndexedDB (' + error + '); starting fresh');
    }
    removeRunDependency('spritzel-data-folder');
  });

  // One flush at a time; one asked for while another runs follows it, so the last write is always kept.
  let running = false;
  let again = false;
  Module.spritzelFlushes = 0;
  Module.spritzelFlushDataFolder = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      Module.spritzelFlushes++;
      if (error) {
        err('data folder: could not write it to IndexedDB (' + error + ')');
      }
      if (again) {
        again = false;
        Module.spritzelFlushDataFolder();
      }
    });
  };
});

Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (typeof window === 'undefined') {
    return;
  }
  // A back gesture pops the entry pushed here; the game hears its back key, and the entry comes back.
  if (!Module.spritzelNoBackButton) {
    history.pushState({spritzel: true}, '');
    window.addEventListener('popstate', function () {
      history.pushState({spritzel: true}, '');
      Module._spritzel_web_back();
    });
  }
  const hidden = function () {
    Module._spritzel_web_page_hidden();
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      hidden();
    }
  });
  window.addEventListener('pagehide', hidden);
});
