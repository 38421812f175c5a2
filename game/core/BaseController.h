#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The home base's directory: reached through GameManager::Instance->BaseController.
// To be completed: the factory, shop, next-level zone and base zone join it with the zones.
class BaseController final : public engine::Component {
public:
    // Closes the base while islands move.
    engine::ObjPtr<engine::SceneObject> BaseFrontWall() const { return _baseFrontWall; }

    void Fields(engine::FieldVisitor& f) { f("_baseFrontWall", _baseFrontWall); }

private:
    engine::ObjPtr<engine::SceneObject> _baseFrontWall;
};

}  // namespace game
