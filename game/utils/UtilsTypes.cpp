#include "game/utils/UtilsTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/utils/SmallBehaviours.h"

namespace game {

void RegisterUtilsTypes(engine::ComponentRegistry& registry) {
    ApplicationExt::GameInit();
    registry.Register<KeepAcrossScenes>("KeepAcrossScenes");
    registry.Register<MainCamera>("MainCamera");
    registry.Register<RotatorPhysicsStep>("RotatorPhysicsStep");
    registry.Register<ScalerSmooth>("ScalerSmooth")
        .Operation("SetTargetScale", &ScalerSmooth::SetTargetScale);
}

}  // namespace game
