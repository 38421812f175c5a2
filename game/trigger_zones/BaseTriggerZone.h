#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// The trigger volume over the whole home base. It only announces the vehicle's arrival and
// departure; the camera manager and the tutorial arrows decide what follows.
class BaseTriggerZone final : public engine::Component {
public:
    // Raised on every entry and every exit of a collider tagged "Player": a vehicle with two
    // such colliders raises each twice per crossing.
    engine::Event<> OnComeToBaseEvent;
    engine::Event<> OnLeaveBaseEvent;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
