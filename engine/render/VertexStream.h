#pragma once

#include <cstddef>

#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/render/Gl.h"

namespace engine {

// A mesh's vertex placed in the world, as the lit shader reads it.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    Vec4 color;
};
// Lines, particles and blob shadows.
struct WorldVertex {
    Vec3 position;
    Vec4 color;
    Vec2 uv;
};
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Vec4 color;
};

inline Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Where one kind of vertex lies in the frame's vertex stream: from vertex `first` (counted in
// its own size, so its vertex array points at the stream's start), `count` of them.
struct StreamPart {
    const void* data = nullptr;
    size_t vertexSize = 0;
    size_t count = 0;
    size_t first = 0;
    size_t Offset() const { return first * vertexSize; }
    size_t Bytes() const { return count * vertexSize; }
};

// One growing buffer holding every vertex a frame draws (meshes, the unlit world, the UI),
// written once per frame: a software rasteriser pays for each write to a buffer, and a frame's
// draws then read from one upload.
class VertexStream {
public:
    VertexStream() = default;
    ~VertexStream();
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;

    void Create(GlTarget target);
    // Lays the parts out one after the other and writes them. True when the buffer was replaced
    // by a larger one, which the vertex arrays must then point at.
    bool Upload(StreamPart* parts, size_t partCount);
    GLuint buffer() const { return _vbo; }

private:
    // A new, bound buffer in place of the old (storage made with glBufferStorage is for life).
    void Replace();
    bool MapPersistent();

    GLuint _vbo = 0;
    size_t _capacity = 0;  // bytes
    // A software rasteriser reads the vertices during the draw call itself, so there the buffer
    // is mapped once and rewritten in place every frame, which costs it nothing per frame. A GPU
    // may still be reading the last frame's vertices: there each frame is a fresh upload.
    bool _persistent = false;
    void* _mapped = nullptr;
};

// One vertex array per kind of vertex, each over the stream from its start.
struct VertexArrays {
    GLuint lit = 0, world = 0, ui = 0;

    VertexArrays() = default;
    ~VertexArrays();
    VertexArrays(const VertexArrays&) = delete;
    VertexArrays& operator=(const VertexArrays&) = delete;

    void Create(GLuint buffer);
    // Points each kind's vertex array at the start of the buffer.
    void Point(GLuint buffer) const;
};

}  // namespace engine
