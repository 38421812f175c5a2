#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The spot at the base where the player moves on to the next island. The in-game menu switches
// its object on when an island is complete and off when the next one starts, so it only reacts
// in between; while the vehicle stands here the menu shows its next-level button.
class NextLevelTriggerZone final : public engine::Component {
public:
    // Raised on every entry and every exit of a collider tagged "Player".
    engine::Event<> OnNextLevelZoneActivateEvent;
    engine::Event<> OnNextLevelZoneDeactivateEvent;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
