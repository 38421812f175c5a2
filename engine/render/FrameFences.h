#pragma once

#include <cstdint>

#include "engine/render/Gl.h"
#include "engine/render/Renderer.h"

namespace engine {

// Fences of the frames shown and not yet known to be drawn, oldest first (see
// Renderer::FrameShown).
class FrameFences {
public:
    FrameFences() = default;
    ~FrameFences();
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    void FrameShown();
    int inFlight() const { return _count; }
    uint64_t drawn() const { return _drawn; }

private:
    GLsync _inFlight[Renderer::MaxFramesInFlight] = {};
    int _count = 0;
    uint64_t _drawn = 0;
};

}  // namespace engine
