#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneManager.h"
#include "engine/services/Analytics.h"
#include "game/analytics/AppsflyerSDKInitializer.h"
#include "game/analytics/FacebookManager.h"
#include "game/core/StoreKeys.h"
#include "tests/LogCapture.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/GameScene.h"

using namespace engine;
using namespace game;

namespace {

// "service Call name" for each recorded call, the easiest form to compare whole sequences in.
std::vector<std::string> Calls(const AnalyticsRecorder& recorder) {
    std::vector<std::string> out;
    // A call without a name gives "social Init"; one with a name gives "social LogAppEvent
    // fb_mobile_level_achieved".
    for (const AnalyticsCall& c : recorder.calls)
        out.push_back(c.service + " " + c.call + (c.name.empty() ? "" : " " + c.name));
    return out;
}

// The boot scene of the fixture build list starts both SDKs and goes on to the first level.
class AnalyticsStartupTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    void SetUp() override { UseScenes(BuildList::Load("levels/build.json")); }

    AnalyticsRecorder* recorder = analytics;
};

TEST_F(AnalyticsStartupTest, BothSdksStartOnceAndTheirObjectsOutliveEveryLoad) {
    // Index 0 is the boot scene. The load is complete when this returns, as the calls are compared
    // before any frame has run.
    scenes->LoadSceneNow(0);
    EXPECT_EQ(Calls(*recorder), (std::vector<std::string>{"attribution Init", "attribution Start",
                                                          "social Init", "social ActivateApp"}));
    const AnalyticsCall& init = recorder->calls[0];
    EXPECT_EQ(init.params.at("appId"), "appID");
    EXPECT_EQ(init.params.at("devKey"), "*****************abcd")
        << "the key comes from the settings asset, recorded masked";
    // These handles turn false once their object is destroyed, which is how the checks after the
    // loads can tell that both survived.
    ObjPtr<SceneObject> attribution = world.Find("Analytics");
    ObjPtr<SceneObject> social = world.Find("Social");
    FacebookManager* manager = FacebookManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(FacebookManager::IsInitialized());

    world.RunFrames(2);
    EXPECT_EQ(scenes->activeSceneName(), "Level1") << "the boot scene went on";
    // Visits the other levels and then returns to the first, so both new and repeated loads are
    // covered.
    for (int level : {2, 3, 4, 1}) {
        scenes->LoadScene(level);
        world.RunFrames(2);
    }
    EXPECT_TRUE(attribution);
    EXPECT_TRUE(social);
    EXPECT_EQ(FacebookManager::Instance(), manager);
    // The four are the startup calls compared at the top of the test.
    EXPECT_EQ(recorder->calls.size(), 4u) << "no SDK call again on any load";
}

TEST_F(AnalyticsStartupTest, ComingBackFromAPauseActivatesTheInitialisedSocialSdk) {
    scenes->LoadSceneNow(0);
    world.RunFrames(1);
    // Drops the startup calls, which include an ActivateApp of their own, so that only calls
    // caused by the pause are left.
    recorder->calls.clear();

    world.SendApplicationPause(true);
    EXPECT_TRUE(recorder->calls.empty()) << "pausing tells nothing";
    world.SendApplicationPause(false);
    EXPECT_EQ(Calls(*recorder), std::vector<std::string>{"social ActivateApp"});
}

TEST(FacebookManagerTest, ASecondManagerStaysUnregisteredButStillTellsTheSdk) {
    game::test::ContentWorld content;
    World& world = content.world;
    AnalyticsRecorder& recorder = *content.analytics;
    SceneObject& first = world.CreateObject("Social");
    FacebookManager& registered = first.AddComponent<FacebookManager>();
    EXPECT_EQ(Calls(recorder), (std::vector<std::string>{"social Init", "social ActivateApp"}));

    LogCapture log;
    SceneObject& second = world.CreateObject("Social Again");
    second.AddComponent<FacebookManager>();
    world.RunFrames(1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "[error] [Singleton] trying to instantiate a second instance of "
                               "singleton class."});
    EXPECT_EQ(FacebookManager::Instance(), &registered);
    EXPECT_TRUE(world.Find("Social Again")) << "the newcomer stays alive";
    EXPECT_TRUE(second.surviveSceneLoads());
    EXPECT_EQ(recorder.calls.back().call, "ActivateApp") << "its SDK steps still run";

    Destroy(first);
    world.RunFrames(1);
    EXPECT_FALSE(FacebookManager::IsInitialized()) << "the destroyed one leaves no instance";
}

TEST(FacebookManagerTest, TheLevelAchievedEventCarriesTheLevelAndAZeroValue) {
    game::test::ContentWorld content;
    World& world = content.world;
    AnalyticsRecorder& recorder = *content.analytics;
    SceneObject& o = world.CreateObject("Social");
    o.AddComponent<FacebookManager>();
    recorder.calls.clear();

    ButtonBinding binding;  // as a button of the scene binds it
    binding.argKind = ButtonBinding::ArgKind::String;
    binding.stringArg = "12";
    ASSERT_TRUE(
        InvokeOperation(*o.GetComponent<FacebookManager>(), "LogAchieveLevelEvent", &binding));
    ASSERT_EQ(recorder.calls.size(), 1u);
    const AnalyticsCall& call = recorder.calls[0];
    EXPECT_EQ(call.service, "social");
    EXPECT_EQ(call.call, "LogAppEvent");
    EXPECT_EQ(call.name, "fb_mobile_level_achieved");
    EXPECT_EQ(call.params, (std::map<std::string, std::string>{{"fb_level", "12"}}));
    EXPECT_EQ(call.valueToSum, std::optional<float>(0.0f));
}

TEST(AnalyticsSettingsTest, TheShippedSettingsHoldTheAttributionIdentifiers) {
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    auto settings =
        AssetLibrary::Instance().Load<AnalyticsSettings>("settings/AnalyticsSettings.json");
    ASSERT_NE(settings, nullptr);
    const std::string& key = settings->attributionDevKey;
    EXPECT_EQ(key.size(), 22u);
    EXPECT_TRUE(
        std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); }));
    EXPECT_EQ(settings->attributionAppId, "appID");
}

// The level start the game manager reports at every level scene start carries the in-game
// menu's counter: 1 on a fresh install, the saved counter afterwards.
TEST(LevelEventsTest, EveryLevelSceneStartReportsTheLevelCounter) {
    for (auto [saved, expected] : std::vector<std::pair<int, const char*>>{{0, "1"}, {3, "3"}}) {
        SCOPED_TRACE(expected);
        testscene::GameScene scene;
        if (saved) scene.save.store().SetInt(StoreKeys::LevelCounter, saved);
        AnalyticsRecorder& recorder = *scene.analytics;
        scene.Build();
        scene.world.RunFrames(1);
        ASSERT_EQ(recorder.calls.size(), 1u);
        EXPECT_EQ(recorder.calls[0].service, "attribution");
        EXPECT_EQ(recorder.calls[0].name, "LEVEL_STARTED");
        EXPECT_EQ(recorder.calls[0].params,
                  (std::map<std::string, std::string>{{"LEVEL_NUMBER", expected}}));
    }
}

}  // namespace
