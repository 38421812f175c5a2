#include "engine/render/GlTarget.h"

#include <cstring>

namespace engine {

std::string ShaderForTarget(const char* source, GlTarget target) {
    if (target == GlTarget::Core33) return source;
    const char* body = source;
    if (std::strncmp(body, "#version", 8) == 0) {
        const char* end = std::strchr(body, '\n');
        body = end ? end + 1 : body + std::strlen(body);
    }
    return std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") + body;
}

}  // namespace engine
