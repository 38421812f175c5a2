#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace zone_test {

// A static trigger box: what the base's zones are.
inline engine::SceneObject& MakeZone(engine::World& world, const std::string& name, engine::Vec3 at,
                                     engine::Vec3 size = engine::Vec3(4.0f)) {
    engine::SceneObject& zone = world.CreateObject(name);
    zone.transform().SetPosition(at);
    auto& box = zone.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    box.SetIsTrigger(true);
    return zone;
}

// A kinematic body that the test places, with one unit box collider per tag, each on a child of
// its own (the vehicle's colliders sit below its root). Let it take one physics step where it
// was made before moving it: a kinematic body moved before its first step reports no trigger
// contacts at its new place.
inline engine::SceneObject& MakeBody(engine::World& world, const std::string& name,
                                     std::initializer_list<const char*> colliderTags,
                                     engine::Vec3 at) {
    engine::SceneObject& root = world.CreateObject(name);
    root.transform().SetPosition(at);
    root.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    int i = 0;
    for (const char* tag : colliderTags) {
        engine::SceneObject& part =
            world.CreateObject(name + "Collider" + std::to_string(i), &root.transform());
        part.transform().SetLocalPosition(engine::Vec3(0.0f, 0.0f, 1.5f * static_cast<float>(i++)));
        part.SetTag(tag);
        part.AddComponent<engine::BoxCollider>();
    }
    return root;
}

// Places the body and runs two 0.02 s frames (one physics step each), so contacts are reported.
inline void MoveTo(engine::World& world, engine::SceneObject& body, engine::Vec3 at) {
    body.transform().SetPosition(at);
    world.RunFrames(2, 0.02f);
}

inline constexpr engine::Vec3 Outside{-20.0f, 0.0f, 0.0f};

}  // namespace zone_test
