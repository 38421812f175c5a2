// Replaces the runtime's pixel ratio, which SDL sizes the drawing buffer by: a phone's ratio of 3
// would shade more than twice the pixels of a ratio of 2 for a difference the eye barely sees at
// arm's length, and no phone fills that many pixels at 60 fps. The game lowers it further while
// frames run long (Module.rubbleSetDensity), never below one buffer pixel a CSS pixel.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var ratio = Math.min(2, (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1);
    var density = Module['rubbleDensity'] || 1;
    return ratio > 1 ? Math.max(1, ratio * density) : ratio;
  },
});
