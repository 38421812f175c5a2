/*
 * Tests the component that loads a scene by build index when it starts. The fixture loads no scene
 * itself, so the active index stays -1 until a SceneStarter succeeds.
 */
#include <gtest/gtest.h>

#include "engine/data/SceneManager.h"
#include "engine/data/SceneStarter.h"
#include "tests/engine/data/TestTypes.h"

using namespace engine;

namespace {

class SceneStarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::RegisterTestTypes();
        SetContentRoot(RUBBLE_TEST_DATA_DIR);
        scenes = &world.AddSystem<SceneManager>(SceneManager::SystemOrder, world,
                                                BuildList::Load("build.json"));
    }

    World world;
    SceneManager* scenes = nullptr;
};

TEST_F(SceneStarterTest, LoadsItsSceneAtTheEndOfTheFrameItStartsIn) {
    world.CreateObject("Boot").AddComponent<SceneStarter>().SetSceneIndex(1);
    world.RunFrames(1);
    EXPECT_EQ(scenes->activeSceneName(), "Second");
    EXPECT_EQ(world.Find("Boot"), nullptr) << "the boot object went with its scene";
}

TEST_F(SceneStarterTest, AnIndexOutsideTheBuildListLoadsNothing) {
    world.CreateObject("Boot").AddComponent<SceneStarter>().SetSceneIndex(42);
    // The second frame gives a wrongly queued load time to act, which would remove the boot
    // object.
    world.RunFrames(2);
    EXPECT_EQ(scenes->activeSceneIndex(), -1);
    EXPECT_NE(world.Find("Boot"), nullptr);
}

}  // namespace
