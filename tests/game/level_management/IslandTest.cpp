/*
 * Checks how a row of islands slides until the current one reaches x = 0, and what changes on
 * arrival: which islands are active, whether the house wakes, whether the base wall opens and
 * which parts count. Build makes the scene, MoveOnTo plays one step of progress, and simulated
 * time then runs to just before and just after the expected arrival. Tests that resume must store
 * the island number before Build, because the catch-up slide starts from it without any further
 * call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/buildings/BuildPart.h"
#include "game/core/BaseController.h"
#include "game/core/StoreKeys.h"
#include "game/level_management/Island.h"
#include "tests/game/GameScene.h"

using namespace engine;
using namespace game;
using game::test::SetField;

namespace {

// A level scene with a closed-by-default base and a row of islands 200 units apart. Each island
// holds one house with one breakable part; only the first island's house stands awake.
class IslandTest : public ::testing::Test {
protected:
    // `alsoFirst`: an island further along that is marked as standing awake, with its house
    // left asleep nonetheless.
    void Build(int islandCount, int alsoFirst = -1) {
        scene.AddBuildParams(10.0f, 0);
        scene.Build([&] {
            SceneObject& base = scene.world.CreateObject("Base");
            wall = &scene.world.CreateObject("FrontWall", &base.transform());
            wall->SetActive(false);
            SetField(base.AddComponent<BaseController>(), "_baseFrontWall", wall);
            SetField(*scene.gameManager, "BaseController", &base);

            for (int i = 0; i < islandCount; ++i) {
                SceneObject& root = scene.world.CreateObject("Island" + std::to_string(i));
                root.transform().SetPosition(Vec3(200.0f * i, 0, 0));
                SceneObject& parent = scene.world.CreateObject("Buildings", &root.transform());
                SceneObject& house = scene.world.CreateObject("House", &parent.transform());
                scene.world.CreateObject("Part", &house.transform()).AddComponent<BuildPart>();
                // Only the house is switched off, not its parent, and the part beneath it sleeps
                // along with it.
                house.SetActive(i == 0);
                Island& island = root.AddComponent<Island>();
                SetField(island, "_buildingsParent", &parent);
                // The default of -1 matches no index, leaving the mark to island 0. With alsoFirst
                // = 1, island 1 is marked too, although its house was just put to sleep.
                SetField(island, "_first", i == 0 || i == alsoFirst);
                islands.push_back(&island);
                houses.push_back(&house);
                scene.gameManager->Islands.emplace_back(&island);
            }
        });
    }

    float X(int i) const { return islands[i]->transform().position().x; }
    bool Active(int i) const { return islands[i]->sceneObject().activeSelf(); }
    int Counted() const { return scene.menu->BuildPartsCount(); }

    // What the in-game menu does when the player moves on: close the base, then move every
    // island, the new current one knowing it.
    void MoveOnTo(int current) {
        // Build leaves the wall inactive, so it has to be raised here for its later disappearance
        // to show that the arriving island opened the base.
        wall->SetActive(true);
        for (int i = 0; i < static_cast<int>(islands.size()); ++i)
            islands[i]->MoveIsland(i == current);
    }

    // The scene's world owns the objects; the pointers below only borrow them.
    testscene::GameScene scene;
    SceneObject* wall = nullptr;
    std::vector<Island*> islands;
    std::vector<SceneObject*> houses;
};

TEST_F(IslandTest, MovingOnSlidesEveryIslandOneIslandOverSixSecondsUpToTheLast) {
    Build(3);
    scene.world.RunFrames(1);
    EXPECT_EQ(Counted(), 1) << "the first island's part counts from the start";

    MoveOnTo(1);
    // The slide lasts 6 s, so the checks sit on either side of its end, at 5.9 s and 5.9 + 0.2 =
    // 6.1 s.
    scene.world.RunSeconds(5.9f);
    EXPECT_GT(X(1), 0.0f) << "still sliding";
    EXPECT_FALSE(houses[1]->activeSelf());
    EXPECT_TRUE(wall->activeSelf());
    scene.world.RunSeconds(0.2f);
    // One step to the left puts the three islands at -200, 0 and 200.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(X(i), 200.0f * (i - 1), 1e-3f) << i;
    EXPECT_FALSE(Active(0)) << "the finished island switches off, though it was active";
    EXPECT_TRUE(Active(1));
    EXPECT_FALSE(Active(2)) << "a waiting island that is not next ends inactive";
    EXPECT_TRUE(houses[1]->activeSelf()) << "the new island wakes its buildings on arrival";
    EXPECT_FALSE(wall->activeSelf()) << "and opens the base";
    // The woken part needs a frame to join the count. The first island's part stays counted
    // although its island is now off, which makes 1 + 1 = 2.
    scene.world.RunFrames(1);
    EXPECT_EQ(Counted(), 2) << "its part counts once awake";

    // From the next-to-last island: everything moves again and the last island arrives.
    MoveOnTo(2);
    EXPECT_TRUE(Active(2)) << "the arriving island shows from the start of the slide";
    scene.world.RunSeconds(6.1f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(X(i), 200.0f * (i - 2), 1e-3f) << i;
    EXPECT_FALSE(Active(0));
    EXPECT_FALSE(Active(1));
    EXPECT_TRUE(Active(2));
    EXPECT_TRUE(houses[2]->activeSelf());
    EXPECT_FALSE(wall->activeSelf());
}

TEST_F(IslandTest, ResumingOnTheThirdOfFourIslandsCatchesUpInThreeSecondsBeforeCounting) {
    // The stored number counts from zero, so 2 means the third island.
    scene.save.store().SetInt(StoreKeys::CurrentIslandNumber, 2);
    Build(4);
    scene.world.RunFrames(1);
    EXPECT_FALSE(Active(0));
    EXPECT_FALSE(Active(1));
    EXPECT_TRUE(Active(2));
    EXPECT_FALSE(Active(3));
    // MoveOnTo is not used here and Build left the wall inactive, so it was the resuming itself
    // that closed the base.
    EXPECT_TRUE(wall->activeSelf());
    EXPECT_EQ(Counted(), 0) << "no island's parts count while the row slides";

    scene.world.RunSeconds(2.8f);
    EXPECT_GT(X(2), 0.0f);
    EXPECT_FALSE(houses[2]->activeSelf());
    EXPECT_EQ(Counted(), 0);

    // The total is now 2.8 + 0.3 = 3.1 s, just past the three-second slide. It covers two islands'
    // distance, 400 units, and leaves the row at -400, -200, 0 and 200.
    scene.world.RunSeconds(0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(X(i), 200.0f * (i - 2), 1e-3f) << i;
    EXPECT_TRUE(houses[2]->activeSelf());
    EXPECT_FALSE(wall->activeSelf());
    scene.world.RunFrames(1);
    // Unlike after a normal move, the islands passed over add nothing: the count is 1, not one for
    // each island up to the current one.
    EXPECT_EQ(Counted(), 1) << "island 2's part counts once it has arrived";
    EXPECT_FALSE(Active(3));
}

TEST_F(IslandTest, AnIslandWhoseBuildingsStandAwakeOnlyOpensTheBaseWhenItArrives) {
    scene.save.store().SetInt(StoreKeys::CurrentIslandNumber, 1);
    Build(2, 1);
    scene.world.RunSeconds(3.1f);
    EXPECT_NEAR(X(1), 0.0f, 1e-3f);
    EXPECT_FALSE(houses[1]->activeSelf()) << "its building objects are left as they are";
    EXPECT_FALSE(wall->activeSelf());
}

}  // namespace
