#include "game/demolisher/Demolisher.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/data/KeyValueStore.h"
#include "game/core/DataStorage.h"
#include "game/core/StoreKeys.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "game/utils/Saturate.h"

namespace game {

namespace {
// A stored stat the vehicle cannot play with (infinite speed sends it to NaN, no damage breaks
// nothing, a negative speed reverses the stick, no capacity is always full) is replaced by its
// start value.
float Playable(float stored, float start) {
    return std::isfinite(stored) && stored > 0.0f ? stored : start;
}

// A float upgrade that would leave single precision stays at its largest value: an infinite
// stat would read as the start value in the next run.
float Finite(float value) {
    return std::isfinite(value) ? value : std::copysign(FLT_MAX, value);
}

// A speed past what the shop gives at its last level (a cheat, or a huge number that sends the
// vehicle off the island in one physics step, then to NaN) is taken down to that top speed.
float ShopSpeed(float stored, float start, const UpgradesSetting* upgrades) {
    float top = start;
    if (upgrades)
        for (int level = 0; level < UpgradeMenu::MaxLevel; ++level)
            top = Finite(top + upgrades->SpeedIncreasePerLevel);
    return std::min(Playable(stored, start), std::max(top, start));
}

// Tier models exist for levels 0 .. 5; an edited level shows the nearest one.
int TierLevel(int stored) {
    return std::clamp(stored, 0, UpgradeMenu::MaxLevel);
}

void ActivateAt(std::vector<engine::ObjPtr<engine::SceneObject>>& tiers, int index) {
    if (index < 0 || index >= static_cast<int>(tiers.size())) return;
    if (engine::SceneObject* tier = tiers[static_cast<size_t>(index)].Get()) tier->SetActive(true);
}

const UpgradesSetting* Upgrades() {
    DataStorage* storage = DataStorage::Instance.Get();
    return storage ? storage->UpgradesSetting.get() : nullptr;
}
}  // namespace

void Demolisher::Create() {
    LoadSaves();
}

void Demolisher::LoadSaves() {
    DataStorage* storage = DataStorage::Instance.Get();
    const DemolisherStartParams* start = storage ? storage->DemolisherStartParams.get() : nullptr;
    // Without start params the scene's own values are the defaults.
    const float startSpeed = start ? start->StartSpeed : _currentMoveSpeed;
    const float startDamage = start ? start->StartDamage : _currentDamage;
    const int startMaxStack = start ? start->StartMaxStack : _currentMaxStack;
    const float startRotate = start ? start->BodyRotateTime : _bodyRotateTime;

    engine::KeyValueStore& store = engine::SaveStore();
    _currentMoveSpeed =
        ShopSpeed(store.GetFloat(StoreKeys::Speed, startSpeed), startSpeed, Upgrades());
    _currentDamage = Playable(store.GetFloat(StoreKeys::Damage, startDamage), startDamage);
    const int maxStack = store.GetInt(StoreKeys::MaxStack, startMaxStack);
    _currentMaxStack = maxStack > 0 ? maxStack : startMaxStack;
    _bodyRotateTime = Playable(store.GetFloat(StoreKeys::BodySpeed, startRotate), startRotate);
}

void Demolisher::Start() {
    EventSubscriber();
    OnChangeStackSizeEvent.Raise();
    SetUpgradesAtStart();
}

void Demolisher::EventSubscriber() {
    UIManager* ui = UIManager::Instance.Get();
    game::UpgradeMenu* menu = ui ? ui->UpgradeMenu.Get() : nullptr;
    if (!menu) return;
    menu->OnSpeedUpgradeEvent.Subscribe(this, &Demolisher::UpgradeSpeed);
    menu->OnBallUpgradeEvent.Subscribe(this, &Demolisher::UpgradeBall);
    menu->OnBodyUpgradeEvent.Subscribe(this, &Demolisher::UpgradeBody);
    menu->OnStackUpgradeEvent.Subscribe(this, &Demolisher::UpgradeStack);
}

void Demolisher::SetUpgradesAtStart() {
    engine::KeyValueStore& store = engine::SaveStore();
    ActivateAt(_speeds, TierLevel(store.GetInt(StoreKeys::SpeedLevel, 0)));
    ActivateAt(_bodies, TierLevel(store.GetInt(StoreKeys::BodySpeedLevel, 0)));
    ActivateAt(_balls, TierLevel(store.GetInt(StoreKeys::DamageLevel, 0)));
}

float Demolisher::GetDemolisherData(DemolisherDataType dataType) const {
    switch (dataType) {
        case DemolisherDataType::Speed:
            return _currentMoveSpeed;
        case DemolisherDataType::Damage:
            return _currentDamage;
        case DemolisherDataType::MaxStack:
            return static_cast<float>(_currentMaxStack);
        case DemolisherDataType::BodyRotateTime:
            return _bodyRotateTime;
    }
    return 0.0f;
}

void Demolisher::ShowTier(std::vector<engine::ObjPtr<engine::SceneObject>>& tiers, int level) {
    for (auto& tier : tiers)
        if (tier) tier->SetActive(false);
    ActivateAt(tiers, level);
}

void Demolisher::PlayUpgradeEffect() {
    if (_upgradeVFX) _upgradeVFX->Play();
}

void Demolisher::UpgradeSpeed(int level) {
    if (const UpgradesSetting* upgrades = Upgrades())
        _currentMoveSpeed = Finite(_currentMoveSpeed + upgrades->SpeedIncreasePerLevel);
    engine::SaveStore().SetFloat(StoreKeys::Speed, _currentMoveSpeed);
    ShowTier(_speeds, level);
    PlayUpgradeEffect();
}

void Demolisher::UpgradeBall(int level) {
    if (const UpgradesSetting* upgrades = Upgrades())
        _currentDamage = Finite(_currentDamage * upgrades->DamageIncreasePerLevel);
    engine::SaveStore().SetFloat(StoreKeys::Damage, _currentDamage);
    ShowTier(_balls, level);
    PlayUpgradeEffect();
}

void Demolisher::UpgradeBody(int level) {
    if (const UpgradesSetting* upgrades = Upgrades())
        _bodyRotateTime -= upgrades->BodyIncreasePerLevel;
    engine::SaveStore().SetFloat(StoreKeys::BodySpeed, _bodyRotateTime);
    ShowTier(_bodies, level);
    PlayUpgradeEffect();
}

void Demolisher::UpgradeStack() {
    if (const UpgradesSetting* upgrades = Upgrades())
        _currentMaxStack = SaturatingAdd(_currentMaxStack, upgrades->StackIncreasePerLevel);
    engine::SaveStore().SetInt(StoreKeys::MaxStack, _currentMaxStack);
    OnChangeStackSizeEvent.Raise();
    PlayUpgradeEffect();
}

}  // namespace game
