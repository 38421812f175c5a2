#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The shop panel where cash buys upgrade levels. To be completed with the purchases, the row
// views and the slide; for now it has the events the vehicle and its driving subscribe to.
class UpgradeMenu final : public engine::Component {
public:
    engine::Event<> OnStartMovementEvent;    // the menu closes: the vehicle may drive again
    engine::Event<> OnStopMovementEvent;     // the menu opens: the vehicle must stop
    engine::Event<> OnTutorDoneEvent;        // a purchase completed the tutorial's upgrade step
    engine::Event<int> OnSpeedUpgradeEvent;  // with the new speed level (1..5)
    engine::Event<int> OnBallUpgradeEvent;   // with the new ball level
    engine::Event<int> OnBodyUpgradeEvent;   // with the new body level
    engine::Event<> OnStackUpgradeEvent;
};

}  // namespace game
