#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

class BaseTriggerZone;
class Factory;
class NextLevelTriggerZone;
class Shop;

// The home base's directory, on the base's root object: its factory, shop zone, next-level
// zone, base zone and front wall. Reached through GameManager::Instance->BaseController. It
// refers to them and owns none.
class BaseController final : public engine::Component {
public:
    // The base zone on this object, found at the creation step.
    game::BaseTriggerZone* BaseTriggerZone() const { return _baseTriggerZone.Get(); }
    game::Factory* Factory() const { return _factory.Get(); }
    game::Shop* Shop() const { return _shop.Get(); }
    game::NextLevelTriggerZone* NextLevelTriggerZone() const { return _nextLevelTriggerZone.Get(); }
    // Closes the base while islands move.
    engine::ObjPtr<engine::SceneObject> BaseFrontWall() const { return _baseFrontWall; }

    void Fields(engine::FieldVisitor& f);

protected:
    void Create() override;

private:
    engine::ObjPtr<game::BaseTriggerZone> _baseTriggerZone;
    engine::ObjPtr<game::Factory> _factory;
    engine::ObjPtr<game::Shop> _shop;
    engine::ObjPtr<game::NextLevelTriggerZone> _nextLevelTriggerZone;
    engine::ObjPtr<engine::SceneObject> _baseFrontWall;
};

}  // namespace game
