#pragma once

#include "engine/core/Core.h"

namespace game {

// Keeps the base clear of what breaking leaves about: loot, building fragments and obstacle
// pieces that come into the base's zone (flung there, or pushed over the bridge by a full
// vehicle) are switched off at once; loot goes back to its pool as it is switched off. The cargo
// flying into the factory is not loot and passes.
class BaseSweeper final : public engine::Component {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
