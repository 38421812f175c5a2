#include "game/demolisher/Ball.h"

#include <algorithm>

#include "engine/data/KeyValueStore.h"
#include "engine/physics/Collider.h"
#include "engine/services/Haptics.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/HitFlash.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/core/Layers.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"

namespace game {

namespace {
// Without a game manager or vehicle the damage is 0, yet the hit still gives its effects.
float CurrentDamage() {
    GameManager* gm = GameManager::Instance.Get();
    Demolisher* demolisher = gm ? gm->Demolisher.Get() : nullptr;
    return demolisher ? demolisher->GetDemolisherData(DemolisherDataType::Damage) : 0.0f;
}
}  // namespace

void Ball::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider) return;
    engine::SceneObject& target = collision.collider->sceneObject();
    if (target.layer() != Layers::Building) return;
    const float impactSpeed = glm::length(collision.relativeVelocity);
    if (!DamageTarget(target)) return;
    FlashHit(target);
    PlayHitVFX(impactSpeed);
    OnStrikeEvent.Raise(impactSpeed);

    if (GameManager* gm = GameManager::Instance.Get()) {
        if (CameraManager* cameras = gm->CameraManager.Get())
            cameras->CameraShake(HitShakeIntensity, HitShakeTime);
        gm->UseVibration(engine::HapticImpact::Medium);
    }
    if (engine::SaveStore().GetInt(StoreKeys::TutorialFirstStep, 0) == 0) OnHitEvent.Raise();
}

bool Ball::DamageTarget(engine::SceneObject& target) {
    if (BuildPart* part = target.GetComponent<BuildPart>()) {
        part->HP -= CurrentDamage();
        return true;
    }
    if (SuperBuilding* building = target.GetComponent<SuperBuilding>()) {
        building->ShakeBuild();
        building->HP -= CurrentDamage();
        return true;
    }
    return false;
}

void Ball::PlayHitVFX(float impactSpeed) {
    // A graze puffs, a full swing bursts: the burst grows with the speed of the impact.
    const float strength = 0.4f + 2.1f * std::clamp(impactSpeed / HardImpactSpeed, 0.0f, 1.0f);
    if (engine::ParticleSystem* vfx = _hitVFX.Get()) vfx->Play(strength);
}

}  // namespace game
