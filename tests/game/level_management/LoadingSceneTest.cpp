#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "engine/view/UI.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/LoadingScreen.h"
#include "game/level_management/SceneCycle.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

// The fixture build list: a boot scene, three level scenes at 1, 2 and 3 and the loading scene
// at 4.
class LoadingSceneTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    void SetUp() override {
        UseScenes(BuildList::Load("levels/build.json"));
        scenes->SetObjectsPerFrame(1);  // a level builds over several frames
    }

    // Runs frames while the loading scene shows, recording its bar after each frame it is drawn
    // in. The frame that builds the loading scene ends before the scene's start; every later
    // one starts it, or steps its load, before drawing.
    std::vector<float> RunLoadingScene() {
        std::vector<float> fills;
        bool built = false;
        for (int frame = 0; frame < 5000; ++frame) {
            RunFrames();
            if (scenes->activeSceneIndex() != SceneCycle::LoadingScene) {
                if (built) break;
                continue;
            }
            if (!built) {
                built = true;
                continue;
            }
            SceneObject* fill = world.Find("Canvas/Fill");
            EXPECT_NE(fill, nullptr);
            if (fill) fills.push_back(fill->GetComponent<Image>()->fillAmount());
        }
        return fills;
    }
};

TEST_F(LoadingSceneTest, EachLastIslandGoesOnToTheNextLevelSceneThroughTheLoadingScene) {
    scenes->LoadSceneNow(1);
    for (int expected : {2, 3, 1}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(SceneCycle::LoadNextLevelScene(world));
        EXPECT_EQ(save.store().GetInt(StoreKeys::CurrentSceneNumber), expected);
        const std::vector<float> fills = RunLoadingScene();
        EXPECT_EQ(scenes->activeSceneIndex(), expected);

        ASSERT_GT(fills.size(), 3u) << "the level built over several frames";
        EXPECT_GE(fills.front(), 0.05f) << "the bar never shows less than 0.05";
        for (size_t i = 1; i < fills.size(); ++i)
            EXPECT_GE(fills[i], fills[i - 1]) << "the bar never moves back, frame " << i;
        EXPECT_GT(fills.back(), fills.front()) << "it rises";
    }
}

TEST_F(LoadingSceneTest, TheLoadingSceneLoadsTheFirstLevelOnAFreshInstall) {
    scenes->LoadSceneNow(SceneCycle::LoadingScene);
    world.RunFrames(1);
    SceneObject* fill = world.Find("Canvas/Fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_GE(fill->GetComponent<Image>()->fillAmount(), 0.05f);
    EXPECT_EQ(world.Find("Canvas/Loader")->GetComponent<LoadingScreen>()->SceneToLoad(), 1);
    for (int frame = 0; frame < 5000 && scenes->activeSceneIndex() == 4; ++frame)
        RunFrames();
    EXPECT_EQ(scenes->activeSceneName(), "Level1");
}

TEST_F(LoadingSceneTest, TheSceneNumberCyclesAndAForeignNumberRestartsTheCycle) {
    const std::vector<std::pair<int, int>> cycle = {{1, 2}, {2, 3}, {3, 1},
                                                    {0, 0}, {4, 0}, {-1, 0}};
    for (auto [number, next] : cycle)
        EXPECT_EQ(SceneCycle::NextLevelScene(number), next) << number;

    scenes->LoadSceneNow(2);
    save.store().SetInt(StoreKeys::CurrentSceneNumber, 7);
    EXPECT_TRUE(SceneCycle::LoadNextLevelScene(world));
    world.RunFrames(1);
    EXPECT_EQ(save.store().GetInt(StoreKeys::CurrentSceneNumber), SceneCycle::FirstLevelScene);
    EXPECT_EQ(scenes->activeSceneIndex(), SceneCycle::LoadingScene);
}

}  // namespace
