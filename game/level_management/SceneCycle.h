#pragma once

#include "engine/core/Core.h"

// The game's own order of level scenes: build indices 1, 2 and 3 in a cycle, always reached
// through the loading scene at build index 4, which loads the level scene stored under
// "CurrentSceneNumber".
namespace game::SceneCycle {

inline constexpr int FirstLevelScene = 1;
inline constexpr int LastLevelScene = 3;
inline constexpr int LoadingScene = 4;

// The level scene after `sceneNumber`: 1 -> 2 -> 3 -> 1. 0 for a number outside the cycle.
int NextLevelScene(int sceneNumber);

// After the last island of a level scene: stores the successor of the stored scene number
// (default 1) and loads the loading scene at the end of this frame. A stored number outside the
// cycle (it can only come from outside the game) stores and loads nothing; false then, and when
// the world has no scene manager.
bool LoadNextLevelScene(engine::World& world);

}  // namespace game::SceneCycle
