// engine/web/web_library.js: JavaScript library functions the program links (emcc --js-library).
//
// The pixel ratio SDL sizes the canvas by is the device's, capped at Module.spritzelMaxPixelRatio (2 unless
// the page says otherwise): a phone at 3 would fill nine times the pixels of ratio 1 for a picture the
// eye barely tells from ratio 2, and a software or low-end GPU cannot hold its frame rate there.
//
// SDL's own JavaScript (its audio) calls autoResumeAudioContext and dynCall, which emscripten's SDL port
// would ask for at link time; SDL sizes its window through the function below, so it asks for them here.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function () {
    const device = (typeof devicePixelRatio === 'number' && devicePixelRatio) || 1.0;
    const cap = Module.spritzelMaxPixelRatio || 2.0;
    return Math.min(device, cap);
  },
});
