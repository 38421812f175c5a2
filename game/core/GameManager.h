#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/services/Haptics.h"
#include "game/buildings/SomeItem.h"
#include "game/object_pool/ComponentPool.h"

namespace game {

class Demolisher;
class BaseController;
class CameraManager;
class Island;

// The central state of a level scene: cash, the island being played, the shop flag, the
// settings flags and the loot pool. Loads the saved progress at its creation step and saves
// it on quit, on resume and when asked. Reached through GameManager::Instance.
class GameManager final : public engine::Component {
public:
    // Registers before the cargo controller's creation step (StackController reads
    // Instance->Demolisher there) and starts after the in-game menu, whose scene start
    // subscribes to the cash event raised at this component's scene start.
    static constexpr int ExecutionOrder = -200;

    // Raised with the new cash whenever the cash is written, and once at scene start.
    engine::Event<int> OnCashAmountChangedEvent;

    // The registered game manager of the current scene; empty once it is destroyed.
    static inline engine::ObjPtr<GameManager> Instance;

    // The settings (the in-game menu's toggles and the pause menu write them, and store them):
    // both read from the save at every scene start.
    bool IsVibrationActive = false;  // haptic pulses only while true
    bool IsAudioActive = false;      // the game's sound plays only while true

    engine::ObjPtr<game::Demolisher> Demolisher;
    ComponentPool<SomeItem>* ItemsPool = nullptr;  // the loot pool, set at the creation step
    // Every loot item spawned on the current island, last on top; owns the list only.
    std::vector<engine::ObjPtr<SomeItem>> unreceiveItems;
    engine::ObjPtr<game::BaseController> BaseController;
    engine::ObjPtr<game::CameraManager> CameraManager;
    std::vector<engine::ObjPtr<Island>> Islands;  // in play order

    int CurrentIslandNumber = 0;  // index into Islands of the island being played
    bool CanUseShop = false;      // the shop zone may open the upgrade menu

    int CashAmount() const { return _cashAmount; }
    // Stores the cash at once and raises OnCashAmountChangedEvent, also for an unchanged value.
    // No bound is checked: writers check affordability themselves.
    void SetCashAmount(int value);

    // One haptic pulse, only while vibration is on.
    void UseVibration(engine::HapticImpact kind);
    // Stores the cash and the island number.
    void SaveData();
    // Returns the current island's loot still lying about to the pool and empties the list.
    void ClearUnReceiveItems();

    void Fields(engine::FieldVisitor& f);

protected:
    void Create() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;

private:
    void MoveIslandsToSavedIsland();

    engine::ObjPtr<SomeItem> _item;  // the loot template
    int _cashAmount = 0;  // whatever the scene sets is replaced by the saved cash at creation
};

}  // namespace game
