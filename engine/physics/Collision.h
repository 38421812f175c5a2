#pragma once

#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// One point where two colliders touch, seen from `thisCollider`: the normal points from the
// other collider towards this one; separation is negative while they overlap.
struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision call tells the receiving side about the other one. `contacts` is valid only
// during the call (it points into the physics world's scratch buffer) and is empty on exit.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, if any
    // The other body's velocity minus this one's, taken at the start of the step in which the
    // contact began (after the step the solver has already taken the approach speed away).
    Vec3 relativeVelocity{0.0f};
    std::span<const ContactPoint> contacts;

    SceneObject& sceneObject() const;
    Transform& transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

// One hit of a cast: the collider, the world point and normal of first contact, and the distance
// travelled along the cast to reach it.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;

    Rigidbody* rigidbody() const;
    SceneObject& sceneObject() const;
    Transform& transform() const;
};

// Whether a query sees trigger colliders: the world's global setting, never, or always.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Whether a query sees colliders that move with a rigid body, or static colliders only.
enum class QueryBodies { Include, Ignore };

// Bit masks of physics layers (bit n = layer n).
inline constexpr int AllLayers = -1;
inline constexpr int LayerBit(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer));
}

}  // namespace engine
