#pragma once

#include "engine/core/Core.h"
#include "game/core/TuningAssets.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// What every break of a building part or single-piece building does: count the break on the
// in-game menu's progress bar (which animates towards broken / counted), then take `itemCount`
// loot items from the game manager's pool at `position`, load them with `itemConfig` and record
// them as lying on the current island. Returns false, doing nothing, when the scene has no UI to
// count on.
bool CountBreakAndDropLoot(const engine::Vec3& position, int itemCount,
                           const ItemConfigRef& itemConfig);

// Entry `level` of DataStorage::BuildingParams, or nullptr when there is no such entry.
const BuildParams* BuildingParamsAt(int level);

}  // namespace game
