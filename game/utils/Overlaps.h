#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

// Sphere and box overlap queries of the current world's physics, written into one shared buffer
// of 128 colliders instead of a new result array. A query's results are valid until the next
// query of any caller. Trigger colliders count as the physics' global setting says.
class Overlaps {
public:
    using Buffer = std::array<engine::Collider*, engine::PhysicsWorld::OverlapBufferSize>;

    // The shared buffer.
    static Buffer& Colliders();

    // Each returns how many colliders were found (at most 128) and points `colliders` at the
    // shared buffer, whose first that many entries hold them.
    static int Sphere(const engine::Vec3& position, float radius, Buffer*& colliders);
    static int Sphere(const engine::Vec3& position, float radius, int layerMask,
                      Buffer*& colliders);
    static int Box(const engine::Vec3& center, const engine::Vec3& halfExtents,
                   const engine::Quat& orientation, int layerMask, Buffer*& colliders);
};

}  // namespace game
