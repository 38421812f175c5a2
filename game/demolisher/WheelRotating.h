#pragma once

#include "engine/core/Core.h"

namespace game {

class Movement;

// Spins a wheel about its own x axis while the vehicle drives, faster the faster it goes.
class WheelRotating final : public engine::Component {
public:
    // Degrees of spin per second per unit of driving speed.
    static constexpr float SpinPerSpeed = 25.0f;

    // Spin rate in degrees per second, copied from the driving state every frame.
    float speed = 0.0f;

protected:
    void Start() override;
    void Update() override;
    void PhysicsStep() override;

private:
    engine::ObjPtr<Movement> _movement;  // the first one at or above the wheel
    bool _isMoving = false;
};

}  // namespace game
