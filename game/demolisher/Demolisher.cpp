#include "game/demolisher/Demolisher.h"

#include <algorithm>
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
// nothing, a negative speed reverses the stick) is replaced by its start value; any other is
// used as it is, held within the vehicle's physical limits. The tuning sets no limit: a change
// of the start parameters never takes away what a player bought.
float Stored(float stored, float start, float min, float max) {
    return std::isfinite(stored) && stored > 0.0f ? std::clamp(stored, min, max) : start;
}

// An upgrade moves a stat toward its limit and stops there, never back: a stat already past
// the limit (a tuning beyond it) stays where it is, and so does one a step of the wrong sign
// would take back.
float Raised(float value, float step, float max) {
    return std::max(value, std::min(value + std::max(step, 0.0f), max));
}
float Lowered(float value, float step, float min) {
    return std::min(value, std::max(value - std::max(step, 0.0f), min));
}

// Tier models exist for levels 0 .. 5; an edited level shows the nearest one.
int TierLevel(int stored) {
    return std::clamp(stored, 0, UpgradeMenu::MaxLevel);
}

// An index outside the list or an empty entry shows nothing, so a list may hold fewer models than
// there are levels.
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
    const auto stored = [&](std::string_view key, float start, float min, float max) {
        return store.HasKey(key) ? Stored(store.GetFloat(key, start), start, min, max) : start;
    };
    _currentMoveSpeed = stored(StoreKeys::Speed, startSpeed, MinSpeed, MaxSpeed);
    _currentDamage = stored(StoreKeys::Damage, startDamage, MinDamage, MaxDamage);
    const int maxStack = store.GetInt(StoreKeys::MaxStack, startMaxStack);
    _currentMaxStack = maxStack > 0 ? maxStack : startMaxStack;
    _bodyRotateTime =
        stored(StoreKeys::BodySpeed, startRotate, MinBodyRotateTime, MaxBodyRotateTime);
}

void Demolisher::Start() {
    EventSubscriber();
    // Listeners that read MaxStack now get the loaded capacity, since LoadSaves ran at the
    // creation step.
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
            // A float holds whole numbers exactly up to 16,777,216, so a capacity within that
            // range survives the conversion.
            return static_cast<float>(_currentMaxStack);
        case DemolisherDataType::BodyRotateTime:
            return _bodyRotateTime;
    }
    return 0.0f;
}

// Hiding the whole list first means the previous level need not be known, and at most one model
// stays visible.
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
        _currentMoveSpeed = Raised(_currentMoveSpeed, upgrades->SpeedIncreasePerLevel, MaxSpeed);
    engine::SaveStore().SetFloat(StoreKeys::Speed, _currentMoveSpeed);
    ShowTier(_speeds, level);
    PlayUpgradeEffect();
}

void Demolisher::UpgradeBall(int level) {
    if (const UpgradesSetting* upgrades = Upgrades())
        _currentDamage = std::max(
            _currentDamage, std::min(_currentDamage * upgrades->DamageIncreasePerLevel, MaxDamage));
    engine::SaveStore().SetFloat(StoreKeys::Damage, _currentDamage);
    ShowTier(_balls, level);
    PlayUpgradeEffect();
}

void Demolisher::UpgradeBody(int level) {
    if (const UpgradesSetting* upgrades = Upgrades())
        _bodyRotateTime =
            Lowered(_bodyRotateTime, upgrades->BodyIncreasePerLevel, MinBodyRotateTime);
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
