#include "game/gameplay/stack/ItemPool.h"

namespace game {

void ItemPool::Init() {
    Singleton::Init();
    // A later scene with the same template finds its pool registered and adds to it.
    _objectPool = &ComponentPool<ItemBase>::Get(_itemTemplate.Get());
    _objectPool->Fill(PreFill);
}

}  // namespace game
