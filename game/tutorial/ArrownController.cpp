#include "game/tutorial/ArrownController.h"

#include "engine/data/KeyValueStore.h"
#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/MagneticField.h"
#include "game/demolisher/StackController.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
void SetActive(const engine::ObjPtr<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}
// A target missing from the scene leaves the arrow without one rather than on a stale target.
void PointAt(NavigateArrow& arrow, const engine::ObjPtr<engine::SceneObject>& target) {
    engine::SceneObject* t = target.Get();
    arrow.smth = t ? &t->transform() : nullptr;
}
}  // namespace

void ArrownController::Fields(engine::FieldVisitor& f) {
    f("_navigateArrow", _navigateArrow);
    f("_magneticField", _magneticField);
    f("_stackController", _stackController);
    f("_bridge", _bridge);
    f("_factory", _factory);
    f("_shop", _shop);
    f("_nextLevelZone", _nextLevelZone);
    f("_factoryArrow", _factoryArrow);
    f("_shopArrow", _shopArrow);
    f("_nextLevelZoneArrow", _nextLevelZoneArrow);
}

void ArrownController::Start() {
    // Each source is optional: a scene without it simply never sends the player that way.
    if (StackController* cargo = _stackController.Get())
        cargo->OnStackFullEvent.Subscribe(this, &ArrownController::NavigateToFactory);
    if (MagneticField* field = _magneticField.Get())
        field->OnInFactoryZoneEvent.Subscribe(this, &ArrownController::FinishNavigateToFactory);
    // The menu and the base zone are reached through singletons looked up once here; nothing
    // retries, so both managers must be registered before this runs.
    if (UIManager* ui = UIManager::Instance.Get()) {
        if (InGameMenu* menu = ui->InGameMenu.Get()) {
            menu->OnCongratsFinishEvent.Subscribe(this, &ArrownController::NavigateToNextLevel);
            menu->OnNextIslandEvent.Subscribe(this, &ArrownController::FinishNavigateToNextLevel);
        }
    }
    if (GameManager* gm = GameManager::Instance.Get()) {
        if (BaseController* base = gm->BaseController.Get()) {
            if (BaseTriggerZone* zone = base->BaseTriggerZone())
                zone->OnComeToBaseEvent.Subscribe(this, &ArrownController::ChangeWay);
        }
    }
}

void ArrownController::ShowArrow(bool visible, const engine::ObjPtr<engine::SceneObject>& target) {
    NavigateArrow* arrow = _navigateArrow.Get();
    if (!arrow) return;
    arrow->sceneObject().SetActive(visible);
    // The target is replaced only when showing, so a hide needs no target argument.
    if (visible) PointAt(*arrow, target);
}

void ArrownController::NavigateToFactory() {
    ShowArrow(true, _bridge);
    SetActive(_factoryArrow, true);
    _toFactory = true;
}

void ArrownController::FinishNavigateToFactory() {
    // The factory trip is over. A next-level trip still open takes the arrow on to the zone,
    // which lies in the same base.
    _toFactory = false;
    if (_toNextLevel)
        ShowArrow(true, _nextLevelZone);
    else
        ShowArrow(false);
    SetActive(_factoryArrow, false);
    if (engine::SaveStore().GetInt(StoreKeys::TutorialSecondStep, 0) == 0)
        OnShopTutorialEvent.Raise();
}

void ArrownController::NavigateToNextLevel() {
    ShowArrow(true, _bridge);
    SetActive(_nextLevelZoneArrow, true);
    _toNextLevel = true;
}

void ArrownController::FinishNavigateToNextLevel() {
    _toNextLevel = false;
    ShowArrow(false);
    SetActive(_nextLevelZoneArrow, false);
}

// Changes only the target, not the visibility. If the arrow is hidden, the new target stays
// unseen, and the next trip request points it at the bridge again.
void ArrownController::ChangeWay() {
    NavigateArrow* arrow = _navigateArrow.Get();
    if (!arrow) return;
    if (_toFactory)
        PointAt(*arrow, _factory);
    else if (_toNextLevel)
        PointAt(*arrow, _nextLevelZone);
}

}  // namespace game
