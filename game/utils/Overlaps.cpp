#include "game/utils/Overlaps.h"

#include <algorithm>

#include "engine/core/World.h"

namespace game {

namespace {
engine::PhysicsWorld* Physics() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->GetSystem<engine::PhysicsWorld>() : nullptr;
}

// Copies the physics' own overlap results into the shared buffer.
int Publish(const engine::PhysicsWorld& physics, int count, Overlaps::Buffer*& colliders) {
    Overlaps::Buffer& buffer = Overlaps::Colliders();
    const auto& results = physics.overlapBuffer();
    std::copy_n(results.begin(), count, buffer.begin());
    colliders = &buffer;
    return count;
}
}  // namespace

Overlaps::Buffer& Overlaps::Colliders() {
    // Only ever read up to the count of the query that wrote it, so it needs no reset.
    static Buffer buffer{};
    return buffer;
}

int Overlaps::Sphere(const engine::Vec3& position, float radius, Buffer*& colliders) {
    return Sphere(position, radius, engine::AllLayers, colliders);
}

int Overlaps::Sphere(const engine::Vec3& position, float radius, int layerMask,
                     Buffer*& colliders) {
    colliders = &Colliders();
    engine::PhysicsWorld* physics = Physics();
    if (!physics) return 0;
    return Publish(*physics, physics->OverlapSphere(position, radius, layerMask), colliders);
}

int Overlaps::Box(const engine::Vec3& center, const engine::Vec3& halfExtents,
                  const engine::Quat& orientation, int layerMask, Buffer*& colliders) {
    colliders = &Colliders();
    engine::PhysicsWorld* physics = Physics();
    if (!physics) return 0;
    return Publish(*physics, physics->OverlapBox(center, halfExtents, orientation, layerMask),
                   colliders);
}

}  // namespace game
