#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GlTarget.h"
#include "engine/render/Viewport.h"

namespace engine {

class Font;

// The OpenGL 3.3 core backend: draws a DrawList into the current context's default framebuffer.
// Meshes are uploaded on first use and cached by identity (the cache holds a reference, so an
// address is never reused while cached); entries unused for a while are released.
class Renderer {
public:
    // Needs a current context of the target: GL 3.3 core, or ES 3.0 (the web's, or a desktop
    // test's). Null, with the reason, when shaders fail or the font is missing.
    static std::unique_ptr<Renderer> Create(std::string* error, GlTarget target = BuildGlTarget);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the surface to black and draws the list letterboxed into FitViewport(...).
    void Draw(const DrawList& list, int surfaceWidth, int surfaceHeight);
    // The surface's current pixels as RGBA rows, top row first.
    void ReadPixels(int surfaceWidth, int surfaceHeight, std::vector<uint8_t>& rgba) const;

    // The share of the view's pixels, along each axis, the world is drawn at (clamped to 0.25..1):
    // a slow device draws fewer; the UI always gets the full view.
    void SetWorldScale(float scale);
    float worldScale() const;

    // Called once the frame is handed to the display: fences it and waits until the frame
    // before it is drawn, so a driver whose swap returns at once (offscreen, llvmpipe) never
    // piles up undrawn frames and a frame counts once it is drawn. In the browser the page's
    // animation frames pace drawing and nothing waits.
    void FrameShown();
    static constexpr int MaxFramesInFlight = 2;
    // Frames shown and not known to be drawn (at most MaxFramesInFlight - 1 between frames),
    // and the frames known to be drawn.
    int framesInFlight() const;
    uint64_t framesDrawn() const;

    const Font& font() const;
    int cachedMeshCount() const;
    // Frames a cached mesh may go unused before it is released.
    static constexpr uint64_t MeshCacheFrames = 300;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// Writes RGBA rows (top row first) as a PNG. False, with the reason, when the file cannot be
// written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace engine
