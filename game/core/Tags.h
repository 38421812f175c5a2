#pragma once

#include <string_view>

namespace game {

// Collider tags by which zones, sweeps and contacts recognise what touched them.
struct Tags {
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Factory = "Factory";
    static constexpr std::string_view Item = "Item";
    static constexpr std::string_view Ball = "Ball";
};

}  // namespace game
