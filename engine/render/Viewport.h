#pragma once

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

// A rectangle of pixels; origin at the bottom-left as GL counts them, or at the top-left for
// window coordinates (only x and y's meaning differ).
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest rectangle of the canvas's aspect (9:16) centred in a surface: the game view is
// letterboxed so the UI keeps its layout in any window shape.
PixelRect FitViewport(int surfaceWidth, int surfaceHeight);

// A point in window coordinates (pixels, origin top-left, y down) in canvas units (origin
// bottom-left, y up). Points outside the letterboxed view map outside [0, 1080] x [0, 1920].
Vec2 WindowToCanvas(const Vec2& windowPoint, int windowWidth, int windowHeight);

}  // namespace engine
