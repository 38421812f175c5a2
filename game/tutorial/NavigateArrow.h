#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The arrow carried with the vehicle: every frame it turns its forward axis towards its target,
// with the world's up as up. Without a target (or with the target on top of it) it keeps its
// last orientation. The arrow controller and the tutorial both write the target; the last
// writer wins.
class NavigateArrow final : public engine::Component {
public:
    engine::ObjPtr<engine::Transform> smth;  // the current target; may be empty

    void Fields(engine::FieldVisitor& f) { f("smth", smth); }

protected:
    void Update() override;
};

}  // namespace game
