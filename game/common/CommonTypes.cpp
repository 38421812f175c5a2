#include "game/common/CommonTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/common/DemoRandomElement.h"

namespace game {

void RegisterCommonTypes(engine::ComponentRegistry& registry) {
    registry.Register<DemoRandomElement>("DemoRandomElement");
}

}  // namespace game
