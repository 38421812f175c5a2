#pragma once

#include <vector>

#include "engine/data/Fields.h"

namespace engine {

// Two physics layers whose colliders pass through each other.
struct LayerPair {
    int a = 0;
    int b = 0;
    void Fields(FieldVisitor& f) {
        f("a", a);
        f("b", b);
    }
};

// Which layers touch, as content describes it: every pair touches except those listed.
// PhysicsWorld::ApplyLayerCollisionMatrix puts it into effect.
class LayerCollisionMatrix final : public Asset {
public:
    std::vector<LayerPair> ignoredPairs;

    void Fields(FieldVisitor& f) { f("ignoredPairs", ignoredPairs); }
};

}  // namespace engine
