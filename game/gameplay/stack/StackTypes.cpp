#include "game/gameplay/stack/StackTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/gameplay/stack/interactions/FreeSources.h"
#include "game/gameplay/stack/interactions/ItemDestructor.h"
#include "game/gameplay/stack/interactions/ItemForwarders.h"
#include "game/gameplay/stack/interactions/ItemGenerator.h"
#include "game/gameplay/stack/interactions/Tray.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/gameplay/stack/item/utils/ItemAnim.h"
#include "game/gameplay/stack/item/utils/ItemMover.h"

namespace game {

void RegisterStackTypes(engine::ComponentRegistry& registry) {
    registry.Register<ItemMoverLocal>("ItemMoverLocal");
    registry.Register<ItemMoverWorld>("ItemMoverWorld");
    registry.Register<ItemMoveStraight>("ItemMoveStraight");
    registry.Register<ItemMoverTransform>("ItemMoverTransform");
    registry.Register<ItemAnim>("ItemAnim")
        .Operation("Disappeared", &ItemAnim::Disappeared)
        .Operation("Reset", &ItemAnim::Reset);
    registry.Register<ItemBase>("ItemBase");
    registry.Register<ItemStack>("ItemStack").Operation("Clear", &ItemStack::Clear);
    registry.Register<ItemPool>("ItemPool");

    registry.Register<ItemDestructor>("ItemDestructor");
    registry.Register<ItemForwarderReceiver>("ItemForwarderReceiver");
    registry.Register<ItemForwarderReceivers>("ItemForwarderReceivers");
    registry.Register<ItemForwarderItemStack>("ItemForwarderItemStack");
    registry.Register<ItemGenerator>("ItemGenerator");
    registry.Register<FreeSources>("FreeSources");
    registry.Register<Tray>("Tray");
}

}  // namespace game
