/*
 * Copies the driving state from Movement every frame and turns the wheel by it in the physics
 * step.
 */
#include "game/demolisher/WheelRotating.h"

#include "game/demolisher/Movement.h"

namespace game {

void WheelRotating::Start() {
    _movement = GetComponentInParent<Movement>();
}

void WheelRotating::Update() {
    const Movement* movement = _movement.Get();
    if (!movement) return;
    _isMoving = movement->IsMoving;
    speed = movement->GetCurrentMovespeed() * SpinPerSpeed;
}

void WheelRotating::PhysicsStep() {
    if (!_isMoving) return;
    // At driving speed 4 the rate is 100 degrees per second, so a 0.02 s step turns 2 degrees.
    transform().Rotate(engine::Vec3(1, 0, 0), speed * engine::Time::fixedDeltaTime(),
                       engine::Space::Self);
}

}  // namespace game
