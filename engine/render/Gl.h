#pragma once

// The renderer's one GL include: libepoxy on the desktop, the ES 3 headers on the web.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include "engine/render/GlTarget.h"
