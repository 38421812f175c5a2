#pragma once

#include <functional>
#include <nlohmann/json.hpp>

#include "app/Options.h"

namespace engine {
class World;
}

namespace rubble {

// Seams where the game's own parts of the executable plug in without main() knowing them: the
// autoplay bot and the game's share of the --report summary. Set them before RunGame.
struct AppHooks {
    // Registers more component and asset types (beyond the engine's and the game's) before the
    // first scene loads.
    std::function<void()> registerTypes;
    // With --autoplay, called once after the first scene is loaded; the bot may add components
    // or systems to the world. Without a bot the option is refused at start.
    std::function<void(engine::World&)> startAutoplay;
    // With --report, called once before the first scene loads; the game's record of the run
    // may add systems to the world.
    std::function<void(engine::World&)> startReport;
    // Adds the game's figures to the report (cash, islands, levels, purchases, analytics events).
    std::function<void(engine::World&, nlohmann::json&)> fillReport;
};

AppHooks& Hooks();

// Fills the hooks with the game's own: the autoplay bot and the record of play for the report.
void InstallGameHooks(const Options& options);

}  // namespace rubble
