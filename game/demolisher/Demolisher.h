#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/motion/ParticleSystem.h"
#include "game/demolisher/DemolisherDataType.h"

namespace game {

// The player's vehicle: its four stats, loaded from the save at creation and changed by the
// upgrade menu's purchases, and its visual upgrade tiers.
class Demolisher final : public engine::Component {
public:
    // The creation step reads the start stats through DataStorage::Instance, so it runs after
    // DataStorage registers (DataStorage::ExecutionOrder is lower).
    static constexpr int ExecutionOrder = 0;

    // What the vehicle can physically play with, whatever the tuning says: a stored stat (an
    // edited save) is held within these, and an upgrade never takes a stat past them nor back.
    // Far beyond what the shop sells (speed 13, damage 76, turn 0.2 s with the game's tuning).
    static constexpr float MinSpeed = 0.5f;  // world units per second at full stick
    static constexpr float MaxSpeed = 40.0f;
    static constexpr float MinDamage = 0.1f;
    static constexpr float MaxDamage = 1e6f;
    static constexpr float MinBodyRotateTime = 0.05f;  // seconds
    static constexpr float MaxBodyRotateTime = 10.0f;

    // Raised when the cargo capacity may have changed: at scene start and after a stack upgrade.
    engine::Event<> OnChangeStackSizeEvent;
    // True while the cargo holds exactly the capacity; kept by the cargo controller.
    bool IsStackFull = false;

    // The stat's current value; MaxStack as a float; 0 for an unknown type.
    float GetDemolisherData(DemolisherDataType dataType) const;

    // Upgrade handlers, bound to the upgrade menu's events at scene start; `level` is the new
    // level (1..5) and picks the tier model shown.
    void UpgradeSpeed(int level);
    void UpgradeBall(int level);
    void UpgradeBody(int level);
    void UpgradeStack();

    void Fields(engine::FieldVisitor& f) {
        f("_currentMoveSpeed", _currentMoveSpeed);
        f("_currentDamage", _currentDamage);
        f("_currentMaxStack", _currentMaxStack);
        f("_bodyRotateTime", _bodyRotateTime);
        f("_speeds", _speeds);
        f("_balls", _balls);
        f("_bodies", _bodies);
        f("_upgradeVFX", _upgradeVFX);
    }

protected:
    void Create() override;
    void Start() override;

private:
    void LoadSaves();
    void EventSubscriber();
    void SetUpgradesAtStart();
    // Hides every tier model of the list and shows the one of `level`.
    static void ShowTier(std::vector<engine::ObjPtr<engine::SceneObject>>& tiers, int level);
    void PlayUpgradeEffect();

    float _currentMoveSpeed = 0.0f;
    float _currentDamage = 0.0f;
    int _currentMaxStack = 0;
    float _bodyRotateTime = 0.0f;
    // One tier model per level 0..5; all inactive in the scene.
    std::vector<engine::ObjPtr<engine::SceneObject>> _speeds;
    std::vector<engine::ObjPtr<engine::SceneObject>> _balls;
    std::vector<engine::ObjPtr<engine::SceneObject>> _bodies;
    engine::ObjPtr<engine::ParticleSystem> _upgradeVFX;
};

}  // namespace game
