#pragma once

#include <string>

#include "engine/render/Gl.h"

namespace engine {

// The renderer's three programs, built for its GL target, and where their uniforms are: lit
// meshes, the unlit world (lines, particles, blob shadows) and the UI.
struct Shaders {
    GLuint lit = 0, unlit = 0, ui = 0;
    GLint litViewProjection = -1, litToLight = -1, litLightColor = -1, litAmbient = -1;
    GLint unlitViewProjection = -1;
    GLint uiProjection = -1, uiAtlasUnit = -1, uiPicture = -1;

    Shaders() = default;
    ~Shaders();
    Shaders(const Shaders&) = delete;
    Shaders& operator=(const Shaders&) = delete;

    // False, with the compiler's or linker's log, when a program fails.
    bool Build(GlTarget target, std::string* error);
};

}  // namespace engine
