/*
 * Makes the item components and their config known to the registry, each under a string equal to
 * its class name. The config goes through RegisterAsset and the components through Register, some
 * of them with methods exposed as named operations.
 */
#include "game/gameplay/stack/ItemTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/buildings/ItemPool.h"
#include "game/buildings/SomeItem.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/gameplay/stack/item/utils/ItemAnim.h"
#include "game/gameplay/stack/item/utils/ItemMover.h"

namespace game {

void RegisterItemTypes(engine::ComponentRegistry& registry) {
    registry.RegisterAsset<ItemConfigBase>("ItemConfigBase");

    registry.Register<ItemMoverLocal>("ItemMoverLocal");
    registry.Register<ItemMoverWorld>("ItemMoverWorld");
    registry.Register<ItemMoveStraight>("ItemMoveStraight");
    registry.Register<ItemMoverTransform>("ItemMoverTransform");
    // The operation strings are separate from the C++ names, so renaming a method should change
    // only the pointer here, or content bound to the string stops matching.
    registry.Register<ItemAnim>("ItemAnim")
        .Operation("Disappeared", &ItemAnim::Disappeared)
        .Operation("Reset", &ItemAnim::Reset);
    registry.Register<ItemBase>("ItemBase");
    registry.Register<ItemStack>("ItemStack").Operation("Clear", &ItemStack::Clear);

    registry.Register<SomeItem>("SomeItem")
        .Operation("AddExplosionForce", &SomeItem::AddExplosionForce)
        .Operation("Reset", &SomeItem::Reset);
    registry.Register<ItemPool>("ItemPool");
}

}  // namespace game
