#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Content.h"
#include "game/asset_management/Assets.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/core/TuningAssets.h"
#include "game/gameplay/stack/ItemStack.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

// The asset database belongs to the authoring tools: while the game runs every search comes
// back empty, even over a content folder full of assets.
TEST(AssetsTest, EverySearchYieldsNothingWhileTheGameRuns) {
    game::test::ContentWorld content;
    EXPECT_STREQ(Assets::DefaultPath, "Assets");
    for (const std::string& path :
         {std::string(Assets::DefaultPath), std::string("asset_management")}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Assets::FindAssetsGuids(path, typeid(BuildParams)).empty());
        EXPECT_TRUE(Assets::FindAssetsGuids<ItemConfigBase>(path).empty());
        EXPECT_TRUE(Assets::Find<BuildParams>(path).empty());
        EXPECT_EQ(Assets::FindSingleObject<BuildParams>(path), nullptr);
        EXPECT_TRUE(Assets::FindInSceneObjects<ItemStack>(path).empty());
        EXPECT_TRUE(
            Assets::FindInterface<Asset>(Assets::SceneObjects | Assets::DataAssets, path).empty());

        // The sets handed in come back as they were.
        auto kept = std::make_shared<BuildParams>();
        std::unordered_set<BuildParams*> found{kept.get()};
        std::unordered_set<std::shared_ptr<Asset>> base;
        EXPECT_EQ(&Assets::FindObjects(found, base, path), &found);
        EXPECT_EQ(found, std::unordered_set<BuildParams*>{kept.get()});
        EXPECT_TRUE(base.empty());
    }
}

// The spread-out search adds nothing and reports nothing.
struct Searcher final : Component {};

TEST(AssetsTest, TheRoutineSearchEndsWithNothing) {
    World world;
    auto& searcher = world.CreateObject("Searcher").AddComponent<Searcher>();
    world.RunFrames(1);
    std::unordered_set<std::shared_ptr<BuildParams>> found;
    int reports = 0;
    EXPECT_NE(searcher.StartRoutine(Assets::FindRoutine<BuildParams>(
                  found, [&](float) { ++reports; }, "asset_management")),
              0u);
    world.RunFrames(3);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(reports, 0);
}

}  // namespace
