#include "game/tutorial/TutorialTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/tutorial/ArrownController.h"
#include "game/tutorial/CircleHint.h"
#include "game/tutorial/DownLookArrow.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/tutorial/Tutorial.h"

namespace game {

void RegisterTutorialTypes(engine::ComponentRegistry& registry) {
    registry.Register<Tutorial>("Tutorial");
    registry.Register<ArrownController>("ArrownController");
    registry.Register<NavigateArrow>("NavigateArrow");
    registry.Register<DownLookArrow>("DownLookArrow");
    registry.Register<CircleHint>("CircleHint");
}

}  // namespace game
