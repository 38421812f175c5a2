#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/physics/Collision.h"

namespace game {

// The wrecking ball's gameplay: every new contact with a building part or a single-piece
// building on the building layer takes the vehicle's damage off its hit points, flashes what it
// struck, plays the hit effect (bigger for a harder impact), shakes the camera and gives a
// haptic pulse. Its swing is left to the physics.
class Ball final : public engine::Component {
public:
    // The camera shake of a hit: noise gain and seconds.
    static constexpr float HitShakeIntensity = 5.0f;
    static constexpr float HitShakeTime = 0.1f;
    // An impact this fast (units a second) or faster throws the biggest hit effect.
    static constexpr float HardImpactSpeed = 15.0f;

    // Raised after a damaging hit while the tutorial's first step is not stored as done.
    engine::Event<> OnHitEvent;
    // Raised after every damaging hit, with the speed of the impact (what the hit sounds by).
    engine::Event<float> OnStrikeEvent;

    void Fields(engine::FieldVisitor& f) { f("_hitVFX", _hitVFX); }

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    // Damages what the collider belongs to; false when it is nothing the ball damages.
    bool DamageTarget(engine::SceneObject& target);
    void PlayHitVFX(float impactSpeed);

    engine::ObjPtr<engine::ParticleSystem> _hitVFX;
};

}  // namespace game
