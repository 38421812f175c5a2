/*
 * Ties each vehicle and building component class to the name that content uses for it. The names
 * are separate strings, so renaming a class must leave its string alone.
 */
#include "game/demolisher/VehicleTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/LineRendererController.h"
#include "game/demolisher/MagneticField.h"
#include "game/demolisher/Movement.h"
#include "game/demolisher/WheelRotating.h"

namespace game {

void RegisterVehicleTypes(engine::ComponentRegistry& registry) {
    // Operations are member functions registered under a name of their own, next to the
    // component's.
    registry.Register<Movement>("Movement")
        .Operation("StopMovement", &Movement::StopMovement)
        .Operation("StartMovement", &Movement::StartMovement);
    registry.Register<WheelRotating>("WheelRotating");
    registry.Register<Ball>("Ball");
    registry.Register<LineRendererController>("LineRendererController");
    registry.Register<MagneticField>("MagneticField");
    registry.Register<BuildPart>("BuildPart");
    registry.Register<SuperBuilding>("SuperBuilding")
        .Operation("ShakeBuild", &SuperBuilding::ShakeBuild);
}

}  // namespace game
