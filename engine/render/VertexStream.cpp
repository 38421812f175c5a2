#include "engine/render/VertexStream.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace engine {
namespace {

void Attribute(GLuint index, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

VertexStream::~VertexStream() {
    glDeleteBuffers(1, &_vbo);
}

void VertexStream::Create(GlTarget target) {
    glGenBuffers(1, &_vbo);
#ifndef __EMSCRIPTEN__
    if (target == GlTarget::Core33 &&
        (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage"))) {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const std::string_view name = renderer ? renderer : "";
        _persistent = name.find("llvmpipe") != std::string_view::npos ||
                      name.find("softpipe") != std::string_view::npos;
    }
#else
    (void)target;
#endif
}

bool VertexStream::Upload(StreamPart* parts, size_t partCount) {
    size_t end = 0;
    for (size_t i = 0; i < partCount; ++i) {
        StreamPart& part = parts[i];
        part.first = (end + part.vertexSize - 1) / part.vertexSize;
        if (part.count > 0) end = part.Offset() + part.Bytes();
    }
    if (end == 0) return false;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    bool replaced = false;
    if (end > _capacity) {
        _capacity = std::max(end, _capacity * 2);
        replaced = _persistent;
        if (_persistent && !MapPersistent()) {
            _persistent = false;
            Replace();
        }
        if (!_persistent)
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr,
                         GL_STREAM_DRAW);
    }
    if (_mapped) {
        for (size_t i = 0; i < partCount; ++i)
            if (parts[i].count > 0)
                std::memcpy(static_cast<char*>(_mapped) + parts[i].Offset(), parts[i].data,
                            parts[i].Bytes());
        return replaced;
    }
#ifndef __EMSCRIPTEN__
    if (void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(end),
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT)) {
        for (size_t i = 0; i < partCount; ++i)
            if (parts[i].count > 0)
                std::memcpy(static_cast<char*>(mapped) + parts[i].Offset(), parts[i].data,
                            parts[i].Bytes());
        if (glUnmapBuffer(GL_ARRAY_BUFFER)) return replaced;
    }
#endif
    for (size_t i = 0; i < partCount; ++i)
        if (parts[i].count > 0)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(parts[i].Offset()),
                            static_cast<GLsizeiptr>(parts[i].Bytes()), parts[i].data);
    return replaced;
}

void VertexStream::Replace() {
    glDeleteBuffers(1, &_vbo);
    _mapped = nullptr;
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
}

bool VertexStream::MapPersistent() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    Replace();
    constexpr GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, flags);
    _mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_capacity), flags);
    return _mapped != nullptr;
#endif
}

VertexArrays::~VertexArrays() {
    glDeleteVertexArrays(1, &lit);
    glDeleteVertexArrays(1, &world);
    glDeleteVertexArrays(1, &ui);
}

void VertexArrays::Create(GLuint buffer) {
    glGenVertexArrays(1, &lit);
    glGenVertexArrays(1, &world);
    glGenVertexArrays(1, &ui);
    Point(buffer);
}

void VertexArrays::Point(GLuint buffer) const {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBindVertexArray(lit);
    Attribute(0, 3, sizeof(LitVertex), offsetof(LitVertex, position));
    Attribute(1, 3, sizeof(LitVertex), offsetof(LitVertex, normal));
    Attribute(2, 4, sizeof(LitVertex), offsetof(LitVertex, color));
    glBindVertexArray(world);
    Attribute(0, 3, sizeof(WorldVertex), offsetof(WorldVertex, position));
    Attribute(1, 4, sizeof(WorldVertex), offsetof(WorldVertex, color));
    Attribute(2, 2, sizeof(WorldVertex), offsetof(WorldVertex, uv));
    glBindVertexArray(ui);
    Attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
    Attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
    Attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
    glBindVertexArray(0);
}

}  // namespace engine
