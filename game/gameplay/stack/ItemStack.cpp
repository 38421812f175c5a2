/*
 * Keeps the item list, the per-config counts and the layout cursor in step as items come and go.
 * Every addition ends in AddItemUnsafe, which piles on top, and every removal goes through PopAt,
 * which can also close a gap lower down. Both raise OnChanged last, after the lists and the cursor
 * are updated. The public methods around them decide whether an item may enter and which one
 * leaves.
 */
#include "game/gameplay/stack/ItemStack.h"

#include <algorithm>

#include "engine/data/ComponentRegistry.h"
#include "game/collections/CollectionExtensions.h"
#include "game/gameplay/stack/item/ItemBase.h"

namespace game {

int ItemStack::GetItemCount(const ItemConfigRef& config) const {
    auto it = itemCount.find(config);
    return it == itemCount.end() ? 0 : it->second;
}

bool ItemStack::Compatible(const ItemConfigRef& item) {
    return CanReceive() && CompatibleSingleItem(item);
}

bool ItemStack::Compatible(IItemContainerReadonly& source, ItemConfigRef& item) {
    // Cleared first so that every false return leaves the caller with an empty config.
    item = nullptr;
    if (!CanReceive()) return false;
    // The source's order decides: its first config that fits wins.
    for (const ItemConfigRef& config : source.Items()) {
        if (CompatibleSingleItem(config) && CanReceiveAmount(config) > 0) {
            item = config;
            return true;
        }
    }
    return false;
}

int ItemStack::CanReceiveAmount(const ItemConfigRef& config) {
    if (!CanReceive() || !CompatibleSingleItem(config)) return 0;
    return Free();
}

bool ItemStack::AddItem(ItemBase* item, bool warp) {
    if (!item) return false;
    const ItemConfigRef& config = item->Config();
    // All checks come before any change, so a refused item is untouched and the caller can still
    // return it to its pool or to another stack.
    if (!CanReceive() || !CompatibleSingleItem(config) || CanReceiveAmount(config) <= 0)
        return false;
    AddItemUnsafe(item, warp);
    return true;
}

// Does no checking of its own: the caller must have made sure that the item is not null and that
// there is room.
void ItemStack::AddItemUnsafe(ItemBase* item, bool warp) {
    items.emplace_back(item);
    // The gap goes in before the item and the height after it. With items 0.2 high, the first sits
    // at 0.05 and leaves the cursor at 0.25, and the second sits at 0.30.
    currentHeight.y += Spacing;
    // The first items of a large stack fly a little faster than the one that fills it.
    const float n = static_cast<float>(Count());
    const float c = static_cast<float>(Capacity());
    // Count already includes the new item: in a stack of 10 the first gets 1.0675 and the tenth
    // exactly 1.
    const float multiplier = 1.0f + 0.075f * (1.0f - n / c);
    item->SetStack(this, currentHeight, multiplier, warp);
    currentHeight.y += item->Height() * item->transform().localScale().y;

    const ItemConfigRef config = item->Config();
    auto it = itemCount.find(config);
    if (it != itemCount.end()) {
        ++it->second;
    } else {
        itemCount.emplace(config, 1);
        itemTypes.push_back(config);
        OnItemTypeChanged.Raise(config, true);
    }
    OnChangedDetailed.Raise(item, true);
    OnChanged.Raise();
}

void ItemStack::ItemStacked(ItemBase*) {
    for (const engine::ButtonBinding& binding : onItemStacked)
        engine::InvokeBinding(binding);
}

bool ItemStack::TryPopItem(ItemBase*& item) {
    item = nullptr;
    while (Count() > 0 && !item)  // an item that went with its scene is dropped on the way
        item = PopAt(Count() - 1);
    return item != nullptr;
}

bool ItemStack::TryPopItem(const ItemConfigRef& config, ItemBase*& item) {
    item = nullptr;
    if (!enabled() || GetItemCount(config) <= 0) return false;
    item = PopByConfig(config);
    return item != nullptr;
}

ItemBase* ItemStack::PopByConfig(const ItemConfigRef& config) {
    // Searching from the top takes the highest match, so the fewest items have to move down.
    for (int i = Count() - 1; i >= 0; --i) {
        ItemBase* candidate = items[static_cast<size_t>(i)].Get();
        if (candidate && candidate->Config() == config) return PopAt(i);
    }
    return nullptr;
}

ItemBase* ItemStack::PopAt(int index) {
    ItemBase* item = CollectionExtensions::PopAt(items, index).Get();
    if (!item) return nullptr;  // went with its scene while stacked
    item->transform().SetParent(nullptr, true);

    const ItemConfigRef config = item->Config();
    auto it = itemCount.find(config);
    // The last item of a config removes its entry from both the map and the type list, which keeps
    // Items free of configs that are no longer held.
    if (it != itemCount.end() && --it->second <= 0) {
        itemCount.erase(it);
        std::erase(itemTypes, config);
        OnItemTypeChanged.Raise(config, false);
    }

    // The items above the gap move down into their new slots.
    const float drop = -(item->Height() * item->transform().localScale().y + Spacing);
    // After the removal, index already refers to the item that lay directly above; popping the top
    // item leaves nothing to shift.
    for (size_t i = static_cast<size_t>(index); i < items.size(); ++i)
        if (ItemBase* above = items[i].Get()) above->AddStackOffset(engine::Vec3(0.0f, drop, 0.0f));
    currentHeight.y += drop;

    OnChangedDetailed.Raise(item, false);
    OnChanged.Raise();
    return item;
}

void ItemStack::Clear() {
    ItemBase* item = nullptr;
    // Uses the pop that ignores whether the component is enabled, so a disabled stack is emptied
    // too, and listeners hear of each removal.
    while (TryPopItem(item))
        item->sceneObject().SetActive(false);
}

bool ItemStack::GetIrrelevantItem(ItemConfigRef& item) {
    for (const ItemConfigRef& config : itemTypes) {
        if (!CompatibleSingleItem(config)) {
            item = config;
            return true;
        }
    }
    item = nullptr;
    return false;
}

void ItemStack::SetItemsVisualEnabled(bool value) {
    if (value == visualEnabled) return;
    for (const auto& handle : items)
        if (ItemBase* item = handle.Get()) item->SetVisualEnabled(value);
    visualEnabled = value;
    OnVisualChanged.Raise(value);
}

}  // namespace game
