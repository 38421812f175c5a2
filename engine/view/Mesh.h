#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Plane };

// Axis-aligned bounds in a mesh's own space.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half sizes
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

// Triangle geometry on the CPU: shared by the renderer (uploaded once) and physics (convex hulls).
// Meshes are immutable once built and shared through MeshHandle.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    Bounds bounds;

    void RecalculateBounds();
    // The unit primitives, centred on the origin: box 1 x 1 x 1, sphere diameter 1, cylinder
    // and capsule of height 2 and diameter 1 along y, plane 10 x 10 in x-z facing +y.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
    // The same primitive with a quarter of the triangles (half the segments round and along),
    // for drawing it where it covers few pixels; the box and the plane have no other.
    static std::shared_ptr<const Mesh> CoarsePrimitive(PrimitiveType type);
};

using MeshHandle = std::shared_ptr<const Mesh>;

}  // namespace engine
