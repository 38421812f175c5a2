/*
 * Registers item consumers, forwarders, a generator, the shared receiver list and the tray, each
 * under a string equal to its class name.
 */
#include "game/gameplay/stack/interactions/InteractionTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/gameplay/stack/interactions/FreeSources.h"
#include "game/gameplay/stack/interactions/ItemDestructor.h"
#include "game/gameplay/stack/interactions/ItemForwarders.h"
#include "game/gameplay/stack/interactions/ItemGenerator.h"
#include "game/gameplay/stack/interactions/Tray.h"

namespace game {

void RegisterInteractionTypes(engine::ComponentRegistry& registry) {
    // Content refers to the string, not the C++ type, so renaming a class should leave its string
    // as it is.
    registry.Register<ItemDestructor>("ItemDestructor");
    registry.Register<ItemForwarderReceiver>("ItemForwarderReceiver");
    registry.Register<ItemForwarderReceivers>("ItemForwarderReceivers");
    registry.Register<ItemForwarderItemStack>("ItemForwarderItemStack");
    registry.Register<ItemGenerator>("ItemGenerator");
    registry.Register<FreeSources>("FreeSources");
    registry.Register<Tray>("Tray");
}

}  // namespace game
