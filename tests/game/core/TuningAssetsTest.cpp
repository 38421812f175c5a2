#include <gtest/gtest.h>

#include <string>

#include "engine/data/Content.h"
#include "game/core/Layers.h"
#include "game/core/StoreKeys.h"
#include "game/core/TuningAssets.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

class TuningAssetsTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    TuningAssetsTest() : ContentWorld(RUBBLE_CONTENT_DIR) {}
};

TEST_F(TuningAssetsTest, TheGamesTuningLoadsFromContent) {
    auto& assets = AssetLibrary::Instance();
    auto start = assets.Load<DemolisherStartParams>("tuning/DemolisherStartParams.json");
    auto upgrades = assets.Load<UpgradesSetting>("tuning/UpgradesSetting.json");
    auto levels = assets.Load<LevelManagerSettings>("tuning/LevelManagerSettings.json");
    // Fatal, because the lines below read through all three pointers.
    ASSERT_TRUE(start && upgrades && levels);
    EXPECT_GT(start->StartSpeed, 0.0f);
    EXPECT_GT(start->StartMaxStack, 0);
    EXPECT_GT(upgrades->DamageIncreasePerLevel, 1.0f) << "a factor: only above 1 it raises";
    // Five body upgrades must leave the body a positive time to turn.
    EXPECT_GT(start->BodyRotateTime - 5 * upgrades->BodyIncreasePerLevel, 0.0f);
    EXPECT_EQ(levels->levels.size(), 3u);
    // The range covers the indices of the three levels, 0 to 2; adding a level means changing
    // both, along with the count in the loop below.
    EXPECT_EQ(levels->levelsRange, (Vector2Int{0, 2}));
    for (int level = 0; level < 3; ++level) {
        auto part =
            assets.Load<BuildParams>("tuning/BuildParams" + std::to_string(level) + ".json");
        ASSERT_TRUE(part) << level;
        EXPECT_GT(part->BuildPartHP, 0.0f) << level;
        EXPECT_GT(part->ItemsCount, 0) << level;
        EXPECT_TRUE(part->ItemConfig) << "every building level drops some kind of loot";
    }
}

TEST_F(TuningAssetsTest, ABadFieldStopsTheLoadNamingFileAndField) {
    // Replaces the root set by SetUp, as the broken file lies with the test data.
    SetContentRoot(RUBBLE_TEST_DATA_DIR);
    try {
        AssetLibrary::Instance().Load<UpgradesSetting>("tuning/UpgradesSettingBadMultiplier.json");
        // Reached only if the load returned normally. An exception other than ContentError is not
        // caught here and fails the test too.
        FAIL() << "loaded a price multiplier that is not a number";
    } catch (const ContentError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("UpgradesSettingBadMultiplier.json"), std::string::npos) << message;
        // The field is searched for in exactly this spelling. The file name does not contain it,
        // so this check can't pass on the file name alone.
        EXPECT_NE(message.find("PriceMultipler"), std::string::npos) << message;
    }
}

TEST(StoreKeysTest, StackPriceKeepsItsSavedName) {
    // The constant and its text differ. Changing the text to match would leave prices already
    // saved under the old key unread.
    EXPECT_EQ(StoreKeys::StackPrice, "MaxStackPrice");
    EXPECT_EQ(Layers::Building, 6);
}

}  // namespace
