#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/core/TuningAssets.h"

namespace game {

// The scene's door to the shared tuning assets, registered as the scene's single instance.
// It refers to the assets and owns none of them.
class DataStorage final : public engine::Component {
public:
    // Registers before the vehicle's creation step, which reads the start stats from here
    // (Demolisher::ExecutionOrder is higher).
    static constexpr int ExecutionOrder = -300;

    // The registered instance of the current scene; reads empty once it is destroyed, so the
    // next scene's instance replaces it without a clean-up step.
    static inline engine::ObjPtr<DataStorage> Instance;

    engine::AssetRef<game::DemolisherStartParams> DemolisherStartParams;
    std::vector<engine::AssetRef<BuildParams>> BuildingParams;  // indexed by building-part level
    engine::AssetRef<game::UpgradesSetting> UpgradesSetting;

    void Fields(engine::FieldVisitor& f) {
        f("DemolisherStartParams", DemolisherStartParams);
        f("BuildingParams", BuildingParams);
        f("UpgradesSetting", UpgradesSetting);
    }

protected:
    void Create() override;
};

}  // namespace game
