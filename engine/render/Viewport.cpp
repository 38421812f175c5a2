/*
 * Fits the canvas's aspect into a surface and maps window points back through that same fit.
 */
#include "engine/render/Viewport.h"

#include <cmath>

namespace engine {

PixelRect FitViewport(int surfaceWidth, int surfaceHeight) {
    PixelRect r;
    if (surfaceWidth <= 0 || surfaceHeight <= 0) return r;
    const double aspect = static_cast<double>(CanvasWidth) / CanvasHeight;
    // A surface wider than the canvas is limited by its height: 1920 x 1080 gives width
    // lround(607.5) = 608 and x = 656.
    if (static_cast<double>(surfaceWidth) / surfaceHeight > aspect) {
        r.height = surfaceHeight;
        r.width = static_cast<int>(std::lround(surfaceHeight * aspect));
    } else {
        r.width = surfaceWidth;
        r.height = static_cast<int>(std::lround(surfaceWidth / aspect));
    }
    r.x = (surfaceWidth - r.width) / 2;
    r.y = (surfaceHeight - r.height) / 2;
    return r;
}

Vec2 WindowToCanvas(const Vec2& windowPoint, int windowWidth, int windowHeight) {
    PixelRect v = FitViewport(windowWidth, windowHeight);
    // Guards the divisions below; an empty view yields the canvas origin.
    if (v.width <= 0 || v.height <= 0) return Vec2(0.0f);
    float u = (windowPoint.x - static_cast<float>(v.x)) / static_cast<float>(v.width);
    float t = (windowPoint.y - static_cast<float>(v.y)) / static_cast<float>(v.height);
    // Flips y, as window y runs down.
    return {u * CanvasWidth, (1.0f - t) * CanvasHeight};
}

}  // namespace engine
