#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/SceneManager.h"
#include "game/level_management/LevelManager.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;
using game::test::SetField;

namespace {

class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Random::InitState(7); }

    // A build list of `count` levels "L0".."L<count-1>" (all the same small scene) and one
    // scene that is no level, "Menu", at the end.
    void UseLevels(int count, Vector2Int range) {
        settings = std::make_shared<LevelManagerSettings>();
        BuildList list;
        for (int i = 0; i < count; ++i) {
            settings->levels.push_back("L" + std::to_string(i));
            list.scenes.push_back({"L" + std::to_string(i), "levels/Level.json"});
        }
        list.scenes.push_back({"Menu", "levels/Level.json"});
        settings->levelsRange = range;
        scenes = &content->UseScenes(std::move(list));
        scenes->LoadSceneNow(0);
    }

    // The manager lives on its own object that survives scene loads, as a boot scene's would.
    LevelManager& AddManager() {
        SceneObject& o = world().CreateObject("Levels");
        o.MarkSurviveSceneLoads();
        LevelManager& manager = o.AddComponent<LevelManager>();
        SetField(manager, "settings", std::shared_ptr<Asset>(settings));
        return manager;
    }

    // Plays the manager's next level: loads it, then completes it. Returns the index played.
    int PlayNext(LevelManager& manager) {
        const int played = manager.LevelLoadIndex();
        manager.LoadLevel();
        world().RunFrames(1);
        EXPECT_EQ(scenes->activeSceneName(), "L" + std::to_string(played));
        manager.LevelComplete();
        return played;
    }

    World& world() { return content->world; }
    KeyValueStore& Store() { return content->save.store(); }

    // A world and a save of their own for each case of a table.
    void NewWorld() {
        content.reset();
        content.emplace();
    }

    std::optional<game::test::ContentWorld> content{std::in_place};
    SceneManager* scenes = nullptr;
    std::shared_ptr<LevelManagerSettings> settings;
};

TEST_F(LevelManagerTest, PlaysTheFirstPassInOrderThenDrawsFromTheLoopingRange) {
    UseLevels(10, {3, 9});
    LevelManager& manager = AddManager();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(PlayNext(manager), i);
        EXPECT_EQ(Store().GetInt("levelIndex", -1), i + 1);
        EXPECT_FALSE(Store().HasKey("AllLevelsComplete")) << "not before the first pass ends";
    }
    // Index 9 equals the range's upper end and closes the first pass, so the completion flag
    // appears only now.
    EXPECT_EQ(PlayNext(manager), 9);
    EXPECT_EQ(Store().GetInt("AllLevelsComplete"), 1);
    EXPECT_EQ(Store().GetInt("LastLevel"), 9);

    std::set<int> drawn;
    int previous = 9;
    // The upper end is exclusive for the draws: {3, 9} yields 3 to 8, six levels, of which the one
    // just played is left out.
    for (int n = 0; n < 40; ++n) {
        const int next = Store().GetInt("levelIndex", -1);
        EXPECT_GE(next, 3);
        EXPECT_LE(next, 8) << "the last level of the first pass is never drawn again";
        EXPECT_NE(next, previous) << "never the level just completed";
        drawn.insert(next);
        previous = PlayNext(manager);
        EXPECT_EQ(Store().GetInt("LastLevel"), previous);
    }
    EXPECT_EQ(drawn.size(), 6u) << "every level of the looping range comes up";
    // Ten levels of the first pass and forty draws make 50 completions.
    EXPECT_EQ(Store().GetInt("levelNum"), 50) << "one per completion, in both phases";
}

// A looping range with a single level to draw from takes it, even when it was just played:
// excluding it would leave nothing to draw.
TEST_F(LevelManagerTest, ASingleLoopingLevelIsPlayedAgainAndAgain) {
    struct Case {
        Vector2Int range;
        int loopLevel;
    };
    for (const Case& c : {Case{{5, 5}, 5}, Case{{3, 4}, 3}}) {
        SCOPED_TRACE(c.range.x);
        NewWorld();
        UseLevels(6, c.range);
        LevelManager& manager = AddManager();
        for (int i = 0; i <= c.range.y; ++i)
            EXPECT_EQ(PlayNext(manager), i);
        EXPECT_EQ(Store().GetInt("AllLevelsComplete"), 1);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(Store().GetInt("levelIndex", -1), c.loopLevel);
            EXPECT_EQ(PlayNext(manager), c.loopLevel);
        }
    }
}

TEST_F(LevelManagerTest, TheLevelNumberStartsAtOneWhicheverIsAskedFirst) {
    UseLevels(3, {0, 2});
    LevelManager& manager = AddManager();
    manager.LevelComplete();
    EXPECT_EQ(Store().GetInt("levelNum", -1), 1) << "completing first stores 1";

    // The same manager goes on after the wipe, so the number must come from the store and not from
    // a copy it keeps.
    Store().DeleteAll();
    EXPECT_EQ(manager.GetLevelNumber(), 1);
    EXPECT_EQ(Store().GetInt("levelNum", -1), 1) << "asking first stores the 1 it read";
    manager.LevelComplete();
    EXPECT_EQ(Store().GetInt("levelNum", -1), 2);
    EXPECT_EQ(manager.GetLevelNumber(), 2);
}

// Menu has no place among the levels to count on from, so completing it stores index 0.
TEST_F(LevelManagerTest, ASceneOutsideTheListCompletesTowardsTheFirstLevel) {
    UseLevels(3, {0, 2});
    scenes->LoadSceneNow(3);
    LevelManager& manager = AddManager();
    EXPECT_EQ(manager.GetCurrentLevelName(), "Menu");
    manager.LevelComplete();
    EXPECT_EQ(Store().GetInt("levelIndex", -1), 0);
}

TEST_F(LevelManagerTest, RestartingAfterAPauseReloadsTheLevelAtFullSpeed) {
    UseLevels(3, {0, 2});
    scenes->LoadSceneNow(1);
    LevelManager& manager = AddManager();
    ObjPtr<SceneObject> ground = world().Find("Ground");
    Time::SetTimeScale(0.0f);

    manager.RestartCurrentLevel();
    world().RunFrames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(ground) << "the level was loaded again";
    EXPECT_EQ(scenes->activeSceneName(), "L1");

    ground = world().Find("Ground");
    Time::SetTimeScale(0.0f);
    manager.RestartCurrentLevelAsync();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    for (int frame = 0; frame < 5000 && ground; ++frame)
        content->RunFrames();
    EXPECT_FALSE(ground);
    EXPECT_EQ(scenes->activeSceneName(), "L1");
}

TEST_F(LevelManagerTest, ABackgroundLoadReportsRisingProgress) {
    UseLevels(3, {0, 2});
    Store().SetInt("levelIndex", 2);
    LevelManager& manager = AddManager();
    scenes->SetObjectsPerFrame(1);
    manager.LoadLevelAsync();
    std::vector<float> seen{manager.GetLoadProgress()};
    for (int frame = 0; frame < 5000 && scenes->activeSceneName() != "L2"; ++frame) {
        content->RunFrames();
        seen.push_back(manager.GetLoadProgress());
    }
    EXPECT_EQ(scenes->activeSceneName(), "L2");
    EXPECT_GT(seen.size(), 4u) << "the load took several frames";
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_GT(seen.back(), 0.5f);
    EXPECT_LE(seen.back(), 1.0f);
}

// The boot scene's manager reads the saved index at its creation step and loads that level at
// once; an index beyond the list loads nothing instead of reading past it.
TEST_F(LevelManagerTest, TheBootSceneGoesOnToTheSavedLevel) {
    struct Case {
        int savedIndex;
        const char* scene;
    };
    for (const Case& c : {Case{2, "Level3"}, Case{7, "Boot"}}) {
        SCOPED_TRACE(c.savedIndex);
        NewWorld();
        Store().SetInt("levelIndex", c.savedIndex);
        scenes = &content->UseScenes(BuildList::Load("levels/build.json"));
        scenes->LoadSceneNow(0);
        world().RunFrames(2);
        EXPECT_EQ(scenes->activeSceneName(), c.scene);
    }
}

}  // namespace
