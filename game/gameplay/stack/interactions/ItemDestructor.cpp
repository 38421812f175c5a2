/*
 * Accepts items and runs a list of bindings when one lands. AddItem checks the config, chooses the
 * disappear animation and makes this object the item's receiver; the item calls ItemStacked when
 * its flight ends. Nothing is counted, so the amount has no limit.
 */
#include "game/gameplay/stack/interactions/ItemDestructor.h"

#include "engine/data/ComponentRegistry.h"
#include "game/gameplay/stack/item/ItemBase.h"

namespace game {

bool ItemDestructor::Compatible(const ItemConfigRef& item) {
    return !filter || item == itemConfig;
}

bool ItemDestructor::Compatible(IItemContainerReadonly& container, ItemConfigRef& item) {
    for (const ItemConfigRef& config : container.Items()) {
        if (config == itemConfig) {
            item = itemConfig;
            return true;
        }
    }
    item = nullptr;
    return false;
}

int ItemDestructor::CanReceiveAmount(const ItemConfigRef& value) {
    return Compatible(value) ? UnlimitedAmount : 0;
}

bool ItemDestructor::AddItem(ItemBase* item, bool warp) {
    if (!item || !Compatible(item->Config())) return false;
    // Set before SetStack, because a flight that starts at its target ends inside that call and
    // reads reachedAnim there.
    if (game::ItemAnim* anim = item->ItemAnim()) anim->reachedAnim = Anim::Disappear;
    item->SetStack(this, engine::Vec3(0.0f), 1.0f, warp);
    return true;
}

void ItemDestructor::ItemStacked(ItemBase*) {
    for (const engine::ButtonBinding& binding : onItemStacked)
        engine::InvokeBinding(binding);
}

}  // namespace game
