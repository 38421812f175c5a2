#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The trigger volume at the base where the upgrade menu opens. Once the shop is unlocked
// (GameManager::CanUseShop), the vehicle driving in announces the shop 0.2 s of real time
// later, so a paused game still opens it; driving out announces that it closes. While it is
// locked nothing is announced. Found by the upgrade menu through the base controller.
class Shop final : public engine::Component {
public:
    static constexpr float OpenDelay = 0.2f;  // seconds of real time

    // 0.2 s of real time after a "Player" collider entered while the shop was unlocked.
    engine::Event<> OnShopActivateEvent;
    // When a "Player" collider leaves while the shop is unlocked.
    engine::Event<> OnShopDeactiveEvent;
    // Right after OnShopActivateEvent while the tutorial's shop step is not stored as done.
    engine::Event<> OnFirstTimeUpgrade;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;

private:
    // An announcement still waiting for its delay, and the collider whose entry started it.
    struct Pending {
        uint64_t ticket = 0;
        engine::RoutineId routine = 0;
        const engine::Collider* collider = nullptr;  // compared only, never followed
    };

    engine::Routine ScoreTrigger(float time, uint64_t ticket);
    static bool CanUseShop();

    std::vector<Pending> _pending;
    uint64_t _nextTicket = 1;
};

}  // namespace game
