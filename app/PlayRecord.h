#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace rubble {

// The game's figures for the --report summary. StartPlayRecord begins watching a run (before
// its first scene loads): the cash flow, the cargo, broken parts, purchases, the largest scene
// and physics counts, the chain's stretch, the analytics calls and every warning or error
// logged. FillPlayReport adds them, with the saved progress, to the report at the end.
void StartPlayRecord(engine::World& world);
void FillPlayReport(engine::World& world, nlohmann::json& report);

}  // namespace rubble
