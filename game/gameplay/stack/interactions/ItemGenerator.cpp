#include "game/gameplay/stack/interactions/ItemGenerator.h"

#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/utils/Waiters.h"

namespace game {

void ItemGenerator::Create() {
    items.assign(1, config);
}

void ItemGenerator::Start() {
    StartRoutine(SpawnRoutine());
}

engine::Routine ItemGenerator::SpawnRoutine() {
    while (true) {
        // An item that went away with its scene counts as popped.
        while (hasItem && currentItem)
            co_await engine::NextFrame();
        hasItem = false;
        // One cached wait per interval (none, so the next frame, for 0 or less).
        co_await Waiters::Wait(spawnInterval, true);

        ItemPool* holder = ItemPool::Instance();
        ComponentPool<ItemBase>* pool = holder ? holder->ObjectPool() : nullptr;
        ItemBase* item = pool ? pool->Get() : nullptr;
        if (!item) continue;  // no pool in this scene (yet): try again after the next wait
        item->Load(config);
        currentItem.Reset(item);
        hasItem = true;
    }
}

bool ItemGenerator::TryPopItem(const ItemConfigRef& wanted, ItemBase*& item) {
    item = nullptr;
    if (wanted != config || !hasItem || !currentItem) return false;
    item = currentItem.Get();
    currentItem.Reset();
    hasItem = false;
    return true;
}

bool ItemGenerator::TryPopItem(ItemBase*& item) {
    return TryPopItem(config, item);
}

}  // namespace game
