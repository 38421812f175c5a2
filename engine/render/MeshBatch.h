#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Frustum.h"
#include "engine/render/VertexStream.h"

namespace engine {

struct Shaders;

// The frame's meshes under the light: each mesh's corners cached by identity (the cache holds a
// reference, so an address is never reused while cached), the draws that cannot show culled, the
// rest placed in the world and merged into one list of vertices for two draws, opaque and
// blended.
class MeshBatch {
public:
    // A round primitive covering fewer pixels than this radius is drawn in its coarse form:
    // its outline then strays from the circle by less than half a pixel.
    static constexpr float CoarseBelowPixels = 14.0f;

    // Learns the round primitives and their coarse forms.
    void Create();
    void Clear();
    // Culls what cannot show and fills the vertices: the opaque meshes nearest first (what lies
    // behind them is then never shaded), then the transparent ones farthest first.
    void Build(const DrawList& list, const Mat4& viewProjection, float pixelsPerUnit,
               uint64_t frame);
    // Draws the built vertices, which lie in the stream from vertex `first`.
    void Draw(const DrawList& list, const Shaders& shaders, GLuint vertexArray,
              const Mat4& viewProjection, size_t first) const;
    // Releases the meshes unused for longer than `frames`.
    void EvictUnused(uint64_t frame, uint64_t frames);

    const std::vector<LitVertex>& vertices() const { return _vertices; }
    int cachedCount() const { return static_cast<int>(_meshes.size()); }

private:
    struct MeshVertex {
        Vec3 position;
        Vec3 normal;
    };
    // A mesh as the renderer draws it: its triangles' corners one after the other (placed in
    // the world per draw, merged with every other mesh of the frame into one stream).
    struct CachedMesh {
        MeshHandle keep;  // holds the address while it keys the cache
        std::vector<MeshVertex> corners;
        // The coarse form of a round primitive, drawn where it covers few pixels; empty if none.
        std::vector<MeshVertex> coarseCorners;
        uint64_t lastUsed = 0;
        BoundingSphere bounds;  // round the vertices, in the mesh's space
    };
    // A visible draw: the corners it draws, whether its transform mirrors, its squared distance
    // from the eye, and its index in the list.
    struct Visible {
        const std::vector<MeshVertex>* corners;
        bool mirrored;
        float distance2;
        uint32_t draw;
    };

    static void Corners(const Mesh& mesh, std::vector<MeshVertex>& out);
    CachedMesh& Cache(const MeshHandle& mesh, uint64_t frame);
    void AddCorners(const Visible& v, const MeshDraw& d);

    std::pair<const Mesh*, MeshHandle> _coarse[3];
    std::unordered_map<const Mesh*, CachedMesh> _meshes;
    // Per-frame scratch, kept to avoid allocating once warm.
    std::vector<Visible> _opaque, _transparent;
    std::vector<LitVertex> _vertices;
    size_t _opaqueVertexCount = 0;  // the opaque meshes' part of _vertices; the rest blends
};

}  // namespace engine
