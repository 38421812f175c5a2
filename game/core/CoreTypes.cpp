#include "game/core/CoreTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/core/BaseController.h"
#include "game/core/CameraManager.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/SeeThrough.h"
#include "game/core/TuningAssets.h"

namespace game {

void RegisterCoreTypes(engine::ComponentRegistry& registry) {
    registry.RegisterAsset<DemolisherStartParams>("DemolisherStartParams");
    registry.RegisterAsset<UpgradesSetting>("UpgradesSetting");
    registry.RegisterAsset<BuildParams>("BuildParams");
    registry.RegisterAsset<LevelManagerSettings>("LevelManagerSettings");

    registry.Register<DataStorage>("DataStorage");
    registry.Register<GameManager>("GameManager");
    registry.Register<BaseController>("BaseController");
    registry.Register<CameraManager>("CameraManager");
    registry.Register<SeeThrough>("SeeThrough");
}

}  // namespace game
