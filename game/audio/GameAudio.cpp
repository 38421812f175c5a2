#include "game/audio/GameAudio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/view/UI.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/HouseCollapse.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/trigger_zones/Factory.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"

namespace game {

namespace {
// The hum at a standstill and at full speed.
constexpr float HumIdleVolume = 0.35f;
constexpr float HumIdlePitch = 0.8f;
constexpr float HumPitchRange = 0.7f;
// Changes smaller than this are not worth a message to the mixer.
constexpr float HumStep = 0.005f;
// Payments closer together than this (seconds) make a run.
constexpr float PaidStreakGap = 0.5f;

engine::AudioMixer& Mixer() {
    return engine::Audio::Mixer();
}
}  // namespace

void GameAudio::Start() {
    _sounds = GameSounds::LoadInto(Mixer());
    // The flag starts as the HUD's toggle shows it: the stored setting, unless the toggle was
    // switched while the scene loaded.
    GameManager* gm = GameManager::Instance.Get();
    if (gm) {
        const UIManager* ui = UIManager::Instance.Get();
        const InGameMenu* hud = ui ? ui->InGameMenu.Get() : nullptr;
        gm->IsAudioActive = !hud || hud->AudioShownOn();
    }
    FollowToggle();
    // The groups are the process's: a scene left while paused must not leave them quiet.
    HearPaused(false);
    ListenToScene();

    if (_vehicle) {
        _hum = Mixer().Play(_sounds.engineHum, {.volume = HumIdleVolume * _humVolume,
                                                .pitch = HumIdlePitch,
                                                .loop = true,
                                                .group = Hum});
        _humSentVolume = HumIdleVolume * _humVolume;
        _humSentPitch = HumIdlePitch;
    }
    _music = Mixer().Play(_sounds.music, {.volume = _musicVolume, .loop = true, .group = Music});
}

void GameAudio::ListenToScene() {
    GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->Demolisher) {
        _vehicle = gm->Demolisher;
        const engine::SceneObject& vehicle = _vehicle->sceneObject();
        _vehicleBody = vehicle.GetComponent<engine::Rigidbody>();
        if (Ball* ball = vehicle.GetComponentInChildren<Ball>(true))
            ball->OnStrikeEvent.Subscribe(this, &GameAudio::BallStruck);
        _cargo = vehicle.GetComponentInChildren<StackController>(true);
        if (_cargo) {
            _cargo->OnStackFullEvent.Subscribe(this, &GameAudio::CargoFilled);
            engine::ButtonBinding landed;
            landed.target = &sceneObject();
            landed.componentType = "GameAudio";
            landed.operation = "CargoItemLanded";
            for (const auto& stack : _cargo->ItemStacks())
                if (stack) stack->AddItemStackedCall(landed);
        }
    }
    if (gm && gm->BaseController)
        if (Factory* factory = gm->BaseController->Factory())
            factory->OnItemPaidEvent.Subscribe(this, &GameAudio::ItemPaid);

    if (UIManager* ui = UIManager::Instance.Get()) {
        if (UpgradeMenu* menu = ui->UpgradeMenu.Get()) {
            menu->OnSpeedUpgradeEvent.Subscribe(this, &GameAudio::Upgraded);
            menu->OnBallUpgradeEvent.Subscribe(this, &GameAudio::Upgraded);
            menu->OnBodyUpgradeEvent.Subscribe(this, &GameAudio::Upgraded);
            menu->OnStackUpgradeEvent.Subscribe(this, &GameAudio::StackUpgraded);
            menu->OnPurchaseRefusedEvent.Subscribe(this, &GameAudio::PurchaseRefused);
        }
        if (InGameMenu* hud = ui->InGameMenu.Get()) {
            hud->OnIslandCompleteEvent.Subscribe(this, &GameAudio::IslandCompleted);
            hud->OnNextIslandEvent.Subscribe(this, &GameAudio::NextIsland);
        }
    }

    // Every building of the scene, the later islands' (still inactive) ones included.
    std::vector<BuildPart*> parts;
    world().FindObjectsOfType(parts, true);
    for (BuildPart* part : parts)
        part->OnBreakEvent.Subscribe(this, &GameAudio::PartBroke);
    std::vector<HouseCollapse*> houses;
    world().FindObjectsOfType(houses, true);
    for (HouseCollapse* watch : houses)
        watch->OnHouseCollapsedEvent.Subscribe(this, &GameAudio::HouseCollapsed);
    std::vector<SuperBuilding*> buildings;
    world().FindObjectsOfType(buildings, true);
    for (SuperBuilding* building : buildings)
        building->OnBreakEvent.Subscribe(this, &GameAudio::BuildingCollapsed);
    std::vector<engine::Button*> buttons;
    world().FindObjectsOfType(buttons, true);
    for (engine::Button* button : buttons)
        button->OnClickEvent.Subscribe(this, &GameAudio::ButtonTapped);
}

void GameAudio::OnDestroy() {
    Mixer().Stop(_hum);
    Mixer().Stop(_music);
    _hum = _music = {};
    HearPaused(false);
}

void GameAudio::Update() {
    FollowToggle();
    FollowPause();
    FollowVehicle();
}

void GameAudio::FollowPause() {
    const PauseMenu* menu = PauseMenu::Instance.Get();
    const bool paused = menu && menu->IsPaused();
    if (paused != _pausedHeard) HearPaused(paused);
}

void GameAudio::HearPaused(bool paused) {
    _pausedHeard = paused;
    Mixer().SetGroupVolume(Effects, paused ? 0.0f : 1.0f);
    Mixer().SetGroupVolume(Hum, paused ? 0.0f : 1.0f);
    Mixer().SetGroupVolume(Music, paused ? PausedMusicVolume : 1.0f);
}

void GameAudio::FollowToggle() {
    const GameManager* gm = GameManager::Instance.Get();
    const bool muted = gm && !gm->IsAudioActive;
    if (muted != Mixer().muted()) Mixer().SetMuted(muted);
}

void GameAudio::FollowVehicle() {
    if (!_hum) return;
    const Demolisher* vehicle = _vehicle.Get();
    const engine::Rigidbody* body = _vehicleBody.Get();
    float share = 0.0f;  // of the vehicle's top speed
    if (vehicle && body && vehicle->sceneObject().activeInHierarchy()) {
        const engine::Vec3 v = body->velocity();
        const float top = vehicle->GetDemolisherData(DemolisherDataType::Speed);
        if (top > 0.0f) share = std::clamp(std::hypot(v.x, v.z) / top, 0.0f, 1.0f);
    }
    const float volume = (HumIdleVolume + (1.0f - HumIdleVolume) * share) * _humVolume;
    const float pitch = HumIdlePitch + HumPitchRange * share;
    if (std::fabs(volume - _humSentVolume) < HumStep && std::fabs(pitch - _humSentPitch) < HumStep)
        return;
    Mixer().SetVoice(_hum, volume, pitch);
    _humSentVolume = volume;
    _humSentPitch = pitch;
}

void GameAudio::Effect(engine::SoundId sound, float volume, float pitch, Group group) {
    Mixer().Play(sound, {.volume = volume * _effectsVolume, .pitch = pitch, .group = group});
}

void GameAudio::BallStruck(float impactSpeed) {
    // Harder strikes are louder and a little deeper.
    const float force = std::clamp(impactSpeed / Ball::HardImpactSpeed, 0.0f, 1.0f);
    Effect(_sounds.ballHit, 0.5f + 0.5f * force, 1.1f - 0.2f * force);
}

void GameAudio::PartBroke() {
    Effect(_sounds.partBreak);
}

void GameAudio::HouseCollapsed(engine::Vec3) {
    Effect(_sounds.houseCollapse);
}

void GameAudio::BuildingCollapsed() {
    Effect(_sounds.buildingCollapse);
}

void GameAudio::CargoItemLanded() {
    float fill = 0.0f;
    if (const StackController* cargo = _cargo.Get()) {
        int64_t count = 0, capacity = 0;  // an unlimited stack counts as huge
        for (const auto& stack : cargo->ItemStacks())
            if (const ItemStack* s = stack.Get()) {
                count += s->Count();
                capacity += s->Capacity();
            }
        if (capacity > 0)
            fill = std::clamp(static_cast<float>(count) / static_cast<float>(capacity), 0.0f, 1.0f);
    }
    Effect(_sounds.itemLand, 1.0f, 0.9f + 0.7f * fill);
}

void GameAudio::CargoFilled() {
    Effect(_sounds.cargoFull);
}

void GameAudio::ItemPaid(int) {
    // A run of payments climbs in pitch, so unloading a full cargo sounds like a jackpot.
    const float now = engine::Time::unscaledTime();
    _paidStreak = now - _lastPaid < PaidStreakGap ? std::min(_paidStreak + 1, 12) : 0;
    _lastPaid = now;
    Effect(_sounds.itemPaid, 1.0f, 1.0f + 0.03f * static_cast<float>(_paidStreak));
}

void GameAudio::Upgraded(int) {
    Effect(_sounds.purchase);
}

void GameAudio::StackUpgraded() {
    Effect(_sounds.purchase);
}

void GameAudio::PurchaseRefused() {
    Effect(_sounds.purchaseRefused);
}

void GameAudio::IslandCompleted() {
    Effect(_sounds.islandComplete);
}

void GameAudio::NextIsland() {
    // After the last island the next scene loads instead of the islands sliding.
    const GameManager* gm = GameManager::Instance.Get();
    if (gm && gm->CurrentIslandNumber < static_cast<int>(gm->Islands.size()))
        Effect(_sounds.islandSlide);
}

void GameAudio::ButtonTapped() {
    Effect(_sounds.buttonTap, 1.0f, 1.0f, Interface);
}

}  // namespace game
