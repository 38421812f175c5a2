#pragma once

// A world over content files, set up as the game sets itself up: the save store on a temporary
// file, every engine and game type registered, the content root, the analytics recorder and
// the engine systems; the scene manager when a test asks for one.

#include <string>

#include "engine/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneManager.h"
#include "engine/services/Analytics.h"
#include "tests/game/GameTestSupport.h"

namespace game::test {

// Runs frames as a headless run does: a background scene read finishes after each frame, so a
// load takes the same frames on any machine.
void RunFrames(engine::World& world, int frames = 1);

// Registers every engine and game type, as the game does before its first scene; a test that
// needs the registry but no world of this kind calls it alone.
engine::ComponentRegistry& RegisterAllTypes();

class ContentWorld {
public:
    explicit ContentWorld(const std::string& contentRoot = RUBBLE_TEST_DATA_DIR);
    ContentWorld(const ContentWorld&) = delete;
    ContentWorld& operator=(const ContentWorld&) = delete;

    // Adds the scene manager over `list`, or over the content root's build list.
    engine::SceneManager& UseScenes(engine::BuildList list);
    engine::SceneManager& UseScenes();

    // Runs frames as a headless run does (the free RunFrames).
    void RunFrames(int frames = 1) { test::RunFrames(world, frames); }
    // Runs frames until `scene` is the active scene, at most `frames`; false if it never is.
    bool RunUntilActive(const std::string& scene, int frames = 600);

    TempSave save;  // first: the store outlives the world
    engine::World world;
    engine::AnalyticsRecorder* analytics = nullptr;
    engine::SceneManager* scenes = nullptr;
};

}  // namespace game::test
