#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

class MagneticField;
class NavigateArrow;
class StackController;

// Shows the player the way back to the base: when the cargo becomes full, to the factory; when
// an island is complete, to the next-level zone. The vehicle's arrow first points at the bridge
// to the base and, once the vehicle is inside the base, at the factory or the next-level zone.
// A trip ends at its goal (the factory reached, the next-level zone used); the factory comes
// first while both are open.
class ArrownController final : public engine::Component {
public:
    // Raised on every arrival at the factory while the tutorial's shop step is not stored as
    // done; the tutorial starts that step on it.
    engine::Event<> OnShopTutorialEvent;

    void Fields(engine::FieldVisitor& f);

protected:
    void Start() override;

private:
    void NavigateToFactory();
    void FinishNavigateToFactory();
    void NavigateToNextLevel();
    void FinishNavigateToNextLevel();
    void ChangeWay();

    // Shows the vehicle's arrow pointing at `target`, or hides it with its target unchanged.
    void ShowArrow(bool visible, const engine::ObjPtr<engine::SceneObject>& target = nullptr);

    engine::ObjPtr<game::NavigateArrow> _navigateArrow;
    engine::ObjPtr<game::MagneticField> _magneticField;
    engine::ObjPtr<game::StackController> _stackController;
    engine::ObjPtr<engine::SceneObject> _bridge;
    engine::ObjPtr<engine::SceneObject> _factory;
    engine::ObjPtr<engine::SceneObject> _shop;  // kept for the scene; the arrows never go there
    engine::ObjPtr<engine::SceneObject> _nextLevelZone;
    engine::ObjPtr<engine::SceneObject> _factoryArrow;
    engine::ObjPtr<engine::SceneObject> _shopArrow;  // kept for the scene; the tutorial shows it
    engine::ObjPtr<engine::SceneObject> _nextLevelZoneArrow;
    bool _toFactory = false;    // a trip to the factory is open
    bool _toNextLevel = false;  // a trip to the next-level zone is open
};

}  // namespace game
