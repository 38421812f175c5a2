#pragma once

namespace engine {
class World;
}

namespace rubble {

// The autoplay bot: plays the level scenes as a player would. It looks at the scene (where the
// vehicle, buildings, loot and zones are, what is active, what the HUD and the menus show) and
// acts only through the on-screen stick and taps on buttons at their places on the canvas, i.e.
// through the input a finger gives. It never calls the game's components nor writes their state.
// Added as a world system that feeds the input before each frame, so it plays the same headless
// and in a window.
struct BotSettings {
    int firstSale = 0;  // > 0: sell as soon as this many items are on board, once, then shop
};
void StartBot(engine::World& world, const BotSettings& settings = {});

}  // namespace rubble
