#pragma once

#include "engine/core/Core.h"

namespace game {

// Keeps the base clear of what breaking leaves about. Loot that comes into the base's zone
// (flung there, or pushed over the bridge by a vehicle whose cargo is full) is put back on the
// island just past the zone's island side, at rest, still to be collected; building fragments
// and obstacle pieces are switched off. The cargo flying into the factory is not loot and passes.
class BaseSweeper final : public engine::Component {
public:
    // How far past the zone's island side returned loot is put down.
    static constexpr float ReturnMargin = 1.5f;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
