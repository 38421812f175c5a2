#include "game/trigger_zones/Shop.h"

#include <algorithm>

#include "engine/data/KeyValueStore.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/core/Tags.h"

namespace game {

bool Shop::CanUseShop() {
    GameManager* gm = GameManager::Instance.Get();
    return gm && gm->CanUseShop;
}

void Shop::OnTriggerEnter(engine::Collider& other) {
    if (!other.sceneObject().CompareTag(Tags::Player) || !CanUseShop()) return;
    const uint64_t ticket = _nextTicket++;
    const engine::RoutineId routine = StartRoutine(ScoreTrigger(OpenDelay, ticket));
    if (routine != 0) _pending.push_back({ticket, routine, &other});
}

void Shop::OnTriggerExit(engine::Collider& other) {
    if (!other.sceneObject().CompareTag(Tags::Player) || !CanUseShop()) return;
    // A vehicle that drives out before the delay is over must not get the menu (and be stopped)
    // outside the zone: the announcement its entry started is dropped.
    std::erase_if(_pending, [&](const Pending& p) {
        if (p.collider != &other) return false;
        StopRoutine(p.routine);
        return true;
    });
    OnShopDeactiveEvent.Raise();
}

void Shop::OnDisable() {
    // Switching the object off stops the waiting routines; only disabling the component does not.
    if (!sceneObject().activeInHierarchy()) _pending.clear();
}

engine::Routine Shop::ScoreTrigger(float time, uint64_t ticket) {
    co_await engine::WaitRealSeconds(time);
    std::erase_if(_pending, [ticket](const Pending& p) { return p.ticket == ticket; });
    OnShopActivateEvent.Raise();
    if (engine::SaveStore().GetInt(StoreKeys::TutorialSecondStep, 0) == 0)
        OnFirstTimeUpgrade.Raise();
}

}  // namespace game
