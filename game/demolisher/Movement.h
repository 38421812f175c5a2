#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/Tween.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Joystick.h"

namespace game {

class Demolisher;

// Drives the vehicle from the on-screen joystick: every physics step the stick's axes become a
// velocity on the ground plane, the wheel base faces the travel direction at once and the body
// turns after it over the vehicle's body rotate time. The upgrade menu stops the vehicle while
// it is open.
class Movement final : public engine::Component {
public:
    // True after a physics step with the stick deflected; false after one without and while
    // stopped. Written only here.
    bool IsMoving = false;

    // The vehicle's current speed stat.
    float GetCurrentMovespeed() const;

    // Bound to the upgrade menu: freezes the body, zeroes its velocity and lets go of the stick.
    void StopMovement();
    // Frees the ground-plane position again; height and rotation stay frozen while driving.
    void StartMovement();

    void Fields(engine::FieldVisitor& f) {
        f("_wheelBase", _wheelBase);
        f("_body", _body);
    }

protected:
    void Create() override;
    void Start() override;
    void PhysicsStep() override;

private:
    engine::ObjPtr<engine::Transform> _wheelBase;  // faces the travel direction at once
    engine::ObjPtr<engine::Transform> _body;       // turns after the wheel base
    engine::ObjPtr<engine::Rigidbody> _rigidbody;
    engine::ObjPtr<engine::Joystick> _joystick;
    engine::ObjPtr<Demolisher> _demolisher;
    bool _stop = false;
    // The body's current turn. Only the latest turn is visible (it writes last), so the one
    // before it is killed rather than left running underneath.
    engine::TweenHandle _bodyTurn;
};

}  // namespace game
