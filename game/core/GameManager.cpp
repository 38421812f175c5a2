#include "game/core/GameManager.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/data/KeyValueStore.h"
#include "engine/services/Analytics.h"
#include "game/core/BaseController.h"
#include "game/core/CameraManager.h"
#include "game/core/Settings.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/level_management/Island.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
// Loot instances are kept out of the editor's hierarchy and inspector.
constexpr auto LootHideFlags = static_cast<engine::HideFlags>(3);
}  // namespace

void GameManager::Fields(engine::FieldVisitor& f) {
    f("Demolisher", Demolisher);
    f("BaseController", BaseController);
    f("CameraManager", CameraManager);
    f("Islands", Islands);
    f("_item", _item);
    f("_cashAmount", _cashAmount);
}

void GameManager::Create() {
    engine::Time::SetTargetFrameRate(60);
    engine::Log::SetEnabled(false);
    if (_item) ItemsPool = &ComponentPool<SomeItem>::Get(_item.Get(), LootHideFlags, true);

    engine::KeyValueStore& store = engine::SaveStore();
    // Cash below 0 cannot come from the game (a purchase needs its price in hand) and would keep
    // the shop shut for ever: it reads as 0.
    SetCashAmount(std::max(0, store.GetInt(StoreKeys::CashAmount, 0)));
    CurrentIslandNumber = store.GetInt(StoreKeys::CurrentIslandNumber, 0);
    // Only an island of this scene can be played: an edited number would switch every island
    // off behind a shut front wall. The sound value is the nearest island, 0 .. count - 1.
    CurrentIslandNumber =
        std::clamp(CurrentIslandNumber, 0, std::max(0, static_cast<int>(Islands.size()) - 1));
    CanUseShop = store.GetInt(StoreKeys::CanUseShop, 0) != 0;

    if (Instance) {
        // A second manager leaves the scene. It does not move the islands as well: a second
        // slide would carry every island twice the distance, off the playing position.
        engine::Destroy(sceneObject());
        return;
    }
    Instance = this;
    MoveIslandsToSavedIsland();
}

void GameManager::MoveIslandsToSavedIsland() {
    if (CurrentIslandNumber < 1) return;
    if (BaseController && BaseController->BaseFrontWall())
        BaseController->BaseFrontWall()->SetActive(true);
    const float multiplier = static_cast<float>(CurrentIslandNumber);
    for (size_t i = 0; i < Islands.size(); ++i) {
        Island* island = Islands[i].Get();
        if (!island) continue;
        const bool isCurrent = static_cast<int>(i) == CurrentIslandNumber;
        island->sceneObject().SetActive(isCurrent);
        island->MoveIslandOnStart(isCurrent, multiplier);
    }
}

void GameManager::Start() {
    // Stored, so a toggle switched off stays off through scene loads and restarts.
    IsVibrationActive = Settings::VibrationOn();
    IsAudioActive = Settings::SoundOn();
    UIManager* ui = UIManager::Instance.Get();
    if (ui && ui->InGameMenu) {
        engine::Attribution::SendEvent(
            "LEVEL_STARTED", {{"LEVEL_NUMBER", std::to_string(ui->InGameMenu->_levelCounter)}});
    }
    OnCashAmountChangedEvent.Raise(_cashAmount);
}

void GameManager::SetCashAmount(int value) {
    _cashAmount = value;
    engine::SaveStore().SetInt(StoreKeys::CashAmount, value);
    OnCashAmountChangedEvent.Raise(value);
}

void GameManager::UseVibration(engine::HapticImpact kind) {
    if (!IsVibrationActive) return;
    // No plain-motor fall-back; every game controller rumbles too, under the same toggle.
    engine::Haptics::Impact(kind, engine::HapticOptions{false, true, -1});
}

void GameManager::SaveData() {
    engine::KeyValueStore& store = engine::SaveStore();
    store.SetInt(StoreKeys::CashAmount, _cashAmount);
    store.SetInt(StoreKeys::CurrentIslandNumber, CurrentIslandNumber);
}

void GameManager::ClearUnReceiveItems() {
    // Put() returns an item still lying on the island; a collected (inactive) one stays as is.
    // As many pops as the list held when the call began.
    for (size_t n = unreceiveItems.size(); n > 0 && !unreceiveItems.empty(); --n) {
        engine::ObjPtr<SomeItem> item = unreceiveItems.back();
        unreceiveItems.pop_back();
        if (item) item->Put();
    }
}

void GameManager::OnApplicationQuit() {
    SaveData();
}

void GameManager::OnApplicationPause(bool paused) {
    if (!paused) SaveData();
}

}  // namespace game
