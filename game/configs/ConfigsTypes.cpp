#include "game/configs/ConfigsTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/configs/items/ItemConfigBase.h"

namespace game {

void RegisterConfigsTypes(engine::ComponentRegistry& registry) {
    registry.RegisterAsset<ItemConfigBase>("ItemConfigBase");
}

}  // namespace game
