#include "game/buildings/BuildingsTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/HouseCollapse.h"
#include "game/buildings/Obstacle.h"
#include "game/buildings/SomeItem.h"
#include "game/buildings/SuperBuilding.h"

namespace game {

void RegisterBuildingsTypes(engine::ComponentRegistry& registry) {
    registry.Register<BuildPart>("BuildPart");
    registry.Register<SuperBuilding>("SuperBuilding")
        .Operation("ShakeBuild", &SuperBuilding::ShakeBuild);
    registry.Register<HouseCollapse>("HouseCollapse");
    registry.Register<Obstacle>("Obstacle");
    registry.Register<ObstaclePiece>("ObstaclePiece")
        .Operation("Inhumation", &ObstaclePiece::Inhumation);
    registry.Register<Piece>("Piece");
    registry.Register<SomeItem>("SomeItem")
        .Operation("AddExplosionForce", &SomeItem::AddExplosionForce)
        .Operation("Reset", &SomeItem::Reset);
}

}  // namespace game
