/*
 * Resolves the configured receiver refs into plain pointers once, in Init; a ref without a value
 * leaves a null entry in the list.
 */
#include "game/gameplay/stack/interactions/FreeSources.h"

namespace game {

void FreeSources::SetStacks(std::vector<Ref<IItemReceiver>> value) {
    stacks = std::move(value);
    for (Ref<IItemReceiver>& ref : stacks)
        ref.OnAfterDeserialize();
}

void FreeSources::Init() {
    Singleton::Init();
    values.clear();
    values.reserve(stacks.size());
    for (const Ref<IItemReceiver>& ref : stacks)
        values.push_back(ref.Value());
}

}  // namespace game
