#include "engine/render/FrameFences.h"

namespace engine {

FrameFences::~FrameFences() {
    for (int i = 0; i < _count; ++i)
        glDeleteSync(_inFlight[i]);
}

void FrameFences::FrameShown() {
#ifndef __EMSCRIPTEN__
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence) {  // no fence to wait on: wait for everything
        glFinish();
        _drawn += static_cast<uint64_t>(_count) + 1;
        for (int i = 0; i < _count; ++i)
            glDeleteSync(_inFlight[i]);
        _count = 0;
        return;
    }
    _inFlight[_count++] = fence;
    // The next frame is built while this one draws; the one before must be done.
    while (_count >= Renderer::MaxFramesInFlight) {
        GLsync oldest = _inFlight[0];
        constexpr GLuint64 Second = 1'000'000'000;
        GLenum state = GL_TIMEOUT_EXPIRED;
        while (state == GL_TIMEOUT_EXPIRED)
            state = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, Second);
        glDeleteSync(oldest);
        for (int i = 1; i < _count; ++i)
            _inFlight[i - 1] = _inFlight[i];
        --_count;
        ++_drawn;
    }
#endif
}

}  // namespace engine
