#pragma once

#include <string>

namespace engine {

// The renderer's two targets: OpenGL 3.3 core on the desktop and OpenGL ES 3.0, i.e. WebGL 2, on
// the web. The target is fixed at build time; the desktop build can still make the ES shader
// variants, so its tests compile them.
enum class GlTarget { Core33, Es30 };

#ifdef __EMSCRIPTEN__
inline constexpr GlTarget BuildGlTarget = GlTarget::Es30;
#else
inline constexpr GlTarget BuildGlTarget = GlTarget::Core33;
#endif

// Shaders are written once, for GLSL 3.30 core, starting with their "#version" line; for ES the
// line becomes "#version 300 es" with high precision (fragment shaders have no default float).
std::string ShaderForTarget(const char* source, GlTarget target);

}  // namespace engine
