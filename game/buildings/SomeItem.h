#pragma once

#include "game/object_pool/PoolObject.h"

namespace game {

// A loot item lying on an island, taken from GameManager::ItemsPool when a building breaks.
// To be completed with the loot items: its config, ready delay and collection.
class SomeItem : public PoolObject {};

}  // namespace game
