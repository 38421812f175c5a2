#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"
#include "game/asset_management/Assets.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/core/TuningAssets.h"
#include "game/gameplay/stack/ItemStack.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

struct AssetsTest : ::testing::Test, game::test::ContentWorld {
    static constexpr const char* Root = "asset_management";
};

TEST_F(AssetsTest, DataAssetsAreFoundByTypeUnderAFolder) {
    EXPECT_EQ(Assets::FindAssetsGuids(Root, typeid(BuildParams)),
              (std::vector<std::string>{"asset_management/tuning/Roof.json",
                                        "asset_management/tuning/Wall.json"}));
    EXPECT_EQ(Assets::FindAssetsGuids<ItemConfigBase>(Root),
              std::vector<std::string>{"asset_management/configs/Blob.json"});
    EXPECT_EQ(Assets::FindAssetsGuids(Root, typeid(Asset)).size(), 3u)
        << "cut, unknown and plain files are passed over";

    std::unordered_set<std::shared_ptr<BuildParams>> params = Assets::Find<BuildParams>(Root);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_TRUE(params.count(
        AssetLibrary::Instance().Load<BuildParams>("asset_management/tuning/Wall.json")))
        << "the library's shared asset";
    Assets::Find(params, "asset_management/tuning");
    EXPECT_EQ(params.size(), 2u) << "each asset once";

    auto first = Assets::FindSingleObject<BuildParams>(Root);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->BuildPartHP, 30.0f) << "the first by content path";
}

TEST_F(AssetsTest, TemplateComponentsAndInterfacesAreFoundInactiveOnesIncluded) {
    EXPECT_EQ(Assets::FindTemplateGuids(Root),
              std::vector<std::string>{"asset_management/prefabs/Shelf.json"});
    std::unordered_set<ItemStack*> stacks = Assets::FindInSceneObjects<ItemStack>(Root);
    EXPECT_EQ(stacks.size(), 2u);
    for (ItemStack* stack : stacks)
        EXPECT_FALSE(stack->sceneObject().activeInHierarchy()) << "templates never run";

    EXPECT_EQ(Assets::FindInterface<IItemReceiver>(Assets::SceneObjects | Assets::DataAssets, Root)
                  .size(),
              2u);
    EXPECT_EQ(Assets::FindInterface<Asset>(Assets::DataAssets, Root).size(), 3u);
    EXPECT_TRUE(Assets::FindInterface<Asset>(Assets::SceneObjects, Root).empty());

    std::unordered_set<ItemConfigBase*> configs;
    std::unordered_set<std::shared_ptr<Asset>> all;
    Assets::FindObjects(configs, all, Root);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(configs.size(), 1u);
}

TEST_F(AssetsTest, FoldersWithNothingOrNoFolderGiveEmptyResults) {
    for (const char* path :
         {"asset_management/empty", "asset_management/missing", "/etc", "..", ""}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(
            Assets::FindInterface<IItemReceiver>(Assets::SceneObjects | Assets::DataAssets, path)
                .empty());
        EXPECT_EQ(Assets::FindSingleObject<BuildParams>(path), nullptr);
        std::unordered_set<ItemConfigBase*> found{nullptr};
        std::unordered_set<std::shared_ptr<Asset>> base;
        Assets::FindObjects(found, base, path);
        EXPECT_EQ(found, std::unordered_set<ItemConfigBase*>{nullptr}) << "left as it was";
    }
}

// Starts the spread-out search on a component and reports its progress.
struct Finder : Component {
    std::unordered_set<std::shared_ptr<Asset>> found;
    std::vector<float> progress;
    void Begin() {
        StartRoutine(Assets::FindRoutine<Asset>(
            found, [this](float p) { progress.push_back(p); }, "asset_management", 2));
    }
};

TEST_F(AssetsTest, TheRoutineLoadsAFewFilesPerFrame) {
    auto& finder = world.CreateObject("Finder").AddComponent<Finder>();
    finder.Begin();
    EXPECT_EQ(finder.found.size(), 2u) << "two files before the first frame";
    world.RunFrames(3);
    EXPECT_EQ(finder.found.size(), 3u);
    ASSERT_EQ(finder.progress.size(), 3u);
    EXPECT_FLOAT_EQ(finder.progress.back(), 1.0f);
}

}  // namespace
