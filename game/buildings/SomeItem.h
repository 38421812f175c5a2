#pragma once

#include "game/gameplay/stack/ItemInterfaces.h"
#include "game/object_pool/PoolObject.h"

namespace game {

// A loot item lying on an island, taken from GameManager::ItemsPool when a building breaks.
// To be completed with the loot items: its look, ready delay and collection.
class SomeItem : public PoolObject {
public:
    // The configuration last loaded; what the magnetic field loads its stack item with.
    const ItemConfigRef& ItemConfig() const { return _itemConfig; }
    // Gives the item its configuration.
    void Load(const ItemConfigRef& itemConfig) { _itemConfig = itemConfig; }

private:
    ItemConfigRef _itemConfig;
};

}  // namespace game
