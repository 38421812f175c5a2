/*
 * Holds the break steps that BuildPart and SuperBuilding share, together with the bounds-checked
 * lookup that gives them their tuning entry.
 */
#include "game/buildings/BuildingBreak.h"

#include "game/buildings/SomeItem.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"

namespace game {

bool CountBreakAndDropLoot(const engine::Vec3& position, int itemCount,
                           const ItemConfigRef& itemConfig) {
    UIManager* ui = UIManager::Instance.Get();
    if (!ui) return false;
    if (InGameMenu* menu = ui->InGameMenu.Get())
        menu->SetBrokenBuildPartsCount(menu->BrokenBuildPartsCount() + 1);

    GameManager* gm = GameManager::Instance.Get();
    // The break is already counted by now, so a missing pool costs only the loot and the caller
    // still marks itself destroyed.
    if (!gm || !gm->ItemsPool) return true;
    for (int i = 0; i < itemCount; ++i) {
        SomeItem* item = gm->ItemsPool->Get(position);
        // A null item ends the drop early, so fewer than `itemCount` items may appear.
        if (!item) break;
        item->Load(itemConfig);
        gm->unreceiveItems.emplace_back(item);
    }
    return true;
}

const BuildParams* BuildingParamsAt(int level) {
    const DataStorage* storage = DataStorage::Instance.Get();
    if (!storage || level < 0 || level >= static_cast<int>(storage->BuildingParams.size()))
        return nullptr;
    return storage->BuildingParams[static_cast<size_t>(level)].get();
}

}  // namespace game
