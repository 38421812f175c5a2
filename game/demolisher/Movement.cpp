/*
 * Turns the joystick into rigidbody velocity once per physics step and aims the vehicle's two
 * visual parts along it. Start finds the body and stick and subscribes to the upgrade menu, whose
 * events switch driving off and on through _stop. While _stop is set, PhysicsStep does nothing, so
 * StopMovement itself must leave the body at rest and IsMoving false. WheelRotating reads IsMoving
 * and the speed from here.
 */
#include "game/demolisher/Movement.h"

#include "game/demolisher/Demolisher.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

namespace {
using engine::RigidbodyConstraints;

engine::Joystick* SceneJoystick() {
    UIManager* ui = UIManager::Instance.Get();
    return ui ? ui->OnScreenJoystick.Get() : nullptr;
}
}  // namespace

void Movement::Create() {
    _demolisher = GetComponent<Demolisher>();
}

void Movement::Start() {
    IsMoving = false;
    _rigidbody = GetComponent<engine::Rigidbody>();
    _joystick = SceneJoystick();
    UIManager* ui = UIManager::Instance.Get();
    if (UpgradeMenu* menu = ui ? ui->UpgradeMenu.Get() : nullptr) {
        menu->OnStartMovementEvent.Subscribe(this, &Movement::StartMovement);
        menu->OnStopMovementEvent.Subscribe(this, &Movement::StopMovement);
    }
}

float Movement::GetCurrentMovespeed() const {
    const Demolisher* demolisher = _demolisher.Get();
    return demolisher ? demolisher->GetDemolisherData(DemolisherDataType::Speed) : 0.0f;
}

void Movement::PhysicsStep() {
    if (_stop) return;
    // The joystick may belong to a UI that was replaced since the last step.
    if (!_joystick) _joystick = SceneJoystick();
    engine::Joystick* joystick = _joystick.Get();
    engine::Rigidbody* body = _rigidbody.Get();
    if (!joystick || !body) return;

    const float h = joystick->Horizontal();
    const float v = joystick->Vertical();
    const float s = GetCurrentMovespeed();
    // The stick scales the speed on x and z: with h 0.5, v 0 and speed 6 the body gets x 3, z 0.
    // Its own y velocity is passed through unchanged.
    const engine::Vec3 velocity(h * s, body->velocity().y, v * s);
    body->SetVelocity(velocity);

    // Tested after the velocity is written, so releasing the stick halts the body, while both
    // parts keep their last heading.
    if (h == 0.0f && v == 0.0f) {
        IsMoving = false;
        return;
    }
    if (engine::Transform* wheelBase = _wheelBase.Get()) {
        wheelBase->SetRotation(engine::LookRotation(velocity, engine::Vec3(0, 1, 0)));
        if (engine::Transform* bodyTransform = _body.Get()) {
            const Demolisher* demolisher = _demolisher.Get();
            const float turnTime =
                demolisher ? demolisher->GetDemolisherData(DemolisherDataType::BodyRotateTime)
                           : 0.0f;
            _bodyTurn.Kill();
            _bodyTurn = engine::Tween::Rotate(*bodyTransform, wheelBase->rotation(), turnTime);
        }
    }
    IsMoving = true;
}

void Movement::StopMovement() {
    engine::Rigidbody* body = _rigidbody.Get();
    if (body) body->SetConstraints(RigidbodyConstraints::FreezeAll);
    IsMoving = false;
    // Without this flag the next physics step would write a stick velocity again.
    _stop = true;
    if (body) body->SetVelocity(engine::Vec3(0.0f));
    if (engine::Joystick* joystick = _joystick.Get()) joystick->Reset();
}

void Movement::StartMovement() {
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        // Replaces the FreezeAll set by StopMovement.
        body->SetConstraints(RigidbodyConstraints::FreezePositionY |
                             RigidbodyConstraints::FreezeRotation);
    }
    _stop = false;
}

}  // namespace game
