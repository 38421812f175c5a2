#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/VertexStream.h"

namespace engine {

struct DrawList;
struct Shaders;

// The unlit, blended part of the world: blob shadows, lines as camera-facing ribbons and
// particles as camera-facing discs, one draw for all.
class UnlitBatch {
public:
    void Clear() { _vertices.clear(); }
    void Build(const DrawList& list);
    // Draws the built vertices, which lie in the stream from vertex `first`.
    void Draw(const Shaders& shaders, GLuint vertexArray, const Mat4& viewProjection,
              size_t first) const;
    const std::vector<WorldVertex>& vertices() const { return _vertices; }

private:
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec4& color,
              bool round);
    void BuildShadows(const DrawList& list);
    void BuildLines(const DrawList& list);
    void BuildParticles(const DrawList& list);

    std::vector<WorldVertex> _vertices;
};

}  // namespace engine
