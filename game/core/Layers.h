#pragma once

namespace game {

// Physics layers the game relies on.
struct Layers {
    // Building parts and single-piece buildings; the only layer the wrecking ball damages.
    static constexpr int Building = 6;
};

}  // namespace game
