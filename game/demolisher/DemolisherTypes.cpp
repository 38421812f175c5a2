#include "game/demolisher/DemolisherTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/ChainGuard.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/LineRendererController.h"
#include "game/demolisher/MagneticField.h"
#include "game/demolisher/Movement.h"
#include "game/demolisher/StackController.h"
#include "game/demolisher/SwingAssist.h"
#include "game/demolisher/WheelRotating.h"

namespace game {

void RegisterDemolisherTypes(engine::ComponentRegistry& registry) {
    registry.Register<Demolisher>("Demolisher");
    registry.Register<StackController>("StackController");
    registry.Register<Movement>("Movement")
        .Operation("StopMovement", &Movement::StopMovement)
        .Operation("StartMovement", &Movement::StartMovement);
    registry.Register<WheelRotating>("WheelRotating");
    registry.Register<Ball>("Ball");
    registry.Register<LineRendererController>("LineRendererController");
    registry.Register<ChainGuard>("ChainGuard");
    registry.Register<MagneticField>("MagneticField");
    registry.Register<SwingAssist>("SwingAssist");
}

}  // namespace game
