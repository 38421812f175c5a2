/*
 * Drives a two-collider vehicle into and out of a shop zone and checks which events the shop
 * raises, in what order and when. Build makes the scene and subscribes to three of the shop's
 * events; Record then logs a name and a real-time stamp for them, and the tests compare that log
 * with what the visit should announce. The timing rests on 0.02 s frames: a move costs two of
 * them, and the shop opens about 0.2 s after a collider enters. Build must come first, as the
 * pointers are null until then.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/core/StoreKeys.h"
#include "game/trigger_zones/Shop.h"
#include "tests/game/GameScene.h"
#include "tests/game/trigger_zones/ZoneTestSupport.h"

using engine::Vec3;
using namespace zone_test;

namespace {

constexpr Vec3 ShopAt{0.0f, 0.0f, 0.0f};

class ShopTest : public ::testing::Test {
protected:
    void Build(bool unlocked, int tutorialSecondStep = 0) {
        // Stored before the scene is built, so the step is already in place when the shop starts.
        scene.save.store().SetInt(game::StoreKeys::TutorialSecondStep, tutorialSecondStep);
        scene.Build([&] {
            shop = &MakeZone(scene.world, "Shop", ShopAt).AddComponent<game::Shop>();
            vehicle = &MakeBody(scene.world, "Vehicle", {"Player", "Player"}, Outside);
        });
        scene.gameManager->CanUseShop = unlocked;
        shop->OnShopActivateEvent.Subscribe([this] { Record("open"); });
        shop->OnShopDeactiveEvent.Subscribe([this] { Record("close"); });
        shop->OnFirstTimeUpgrade.Subscribe([this] { Record("first"); });
        // Gives the vehicle its physics step at Outside; without it the first DriveIn would report
        // no contact.
        scene.world.RunFrames(1, 0.02f);
    }

    void Record(const char* what) {
        events.push_back(what);
        times.push_back(engine::Time::realtimeSinceStartup());
    }

    // Drives in with the vehicle's front collider only (the one behind it stays out).
    void DriveIn() { MoveTo(scene.world, *vehicle, ShopAt + Vec3(0.0f, 0.0f, -3.0f)); }
    void DriveOut() { MoveTo(scene.world, *vehicle, Outside); }

    testscene::GameScene scene;
    game::Shop* shop = nullptr;
    engine::SceneObject* vehicle = nullptr;
    // Runs parallel to times: events[i] was raised at times[i].
    std::vector<std::string> events;
    std::vector<float> times;
};

using Events = std::vector<std::string>;

TEST_F(ShopTest, AnUnlockedShopOpensAFifthOfASecondAfterTheVehicleDrivesInAndClosesAsItLeaves) {
    Build(true);
    DriveIn();
    const float entered = engine::Time::realtimeSinceStartup();
    scene.world.RunFrames(7, 0.02f);  // 0.18 s after the entry's physics step
    EXPECT_TRUE(events.empty());
    scene.world.RunFrames(3, 0.02f);
    ASSERT_EQ(events, (Events{"open", "first"}));
    // The start was read after DriveIn's two frames, so the gap comes out a little under the full
    // delay; the tolerance takes that in.
    EXPECT_NEAR(times[0] - entered, 0.2f, 0.03f);

    scene.world.RunSeconds(1.0f, 0.02f);
    DriveOut();
    EXPECT_EQ(events, (Events{"open", "first", "close"}));
}

struct VisitCase {
    const char* name;
    bool unlocked;
    int tutorialSecondStep;
    Events expected;
    friend void PrintTo(const VisitCase& c, std::ostream* os) { *os << c.name; }
};

class ShopVisitTest : public ShopTest, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(ShopVisitTest, WhatAVisitAnnouncesDependsOnTheShopAndTheTutorialStep) {
    const VisitCase& c = GetParam();
    Build(c.unlocked, c.tutorialSecondStep);
    DriveIn();
    scene.world.RunSeconds(0.5f, 0.02f);
    DriveOut();
    scene.world.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Visits, ShopVisitTest,
    ::testing::Values(VisitCase{"LockedBeforeTheTutorialShopStep", false, 0, {}},
                      VisitCase{"UnlockedFirstVisit", true, 0, {"open", "first", "close"}},
                      VisitCase{"UnlockedTutorialStepDone", true, 1, {"open", "close"}}),
    [](const ::testing::TestParamInfo<VisitCase>& info) { return std::string(info.param.name); });

TEST_F(ShopTest, DrivingOutBeforeTheDelayCancelsTheOpening) {
    // The menu would otherwise open and stop the vehicle after it has left the shop.
    Build(true);
    DriveIn();
    scene.world.RunFrames(3, 0.02f);
    // Five frames, 0.1 s, have passed since the vehicle was placed inside, about half the delay.
    DriveOut();
    scene.world.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(events, (Events{"close"}));

    DriveIn();  // a later visit opens as usual
    scene.world.RunSeconds(0.3f, 0.02f);
    EXPECT_EQ(events, (Events{"close", "open", "first"}));
}

TEST_F(ShopTest, EachColliderOfTheVehicleThatDrivesInOpensTheShop) {
    Build(true);
    DriveIn();
    scene.world.RunFrames(3, 0.02f);
    // Until now the rear collider, centred at z = -3, ended at -2.5, short of the zone's edge at
    // -2, while the front one at -1.5 was inside. After the move they stand at 0 and 1.5, both
    // inside, so a second entry comes without an exit and no "close" is logged.
    MoveTo(scene.world, *vehicle, ShopAt);  // 0.1 s later the second collider is in too
    scene.world.RunSeconds(0.5f, 0.02f);
    EXPECT_EQ(events, (Events{"open", "first", "open", "first"}));
    EXPECT_NEAR(times[2] - times[0], 0.1f, 0.03f);
}

TEST_F(ShopTest, TheDelayIsRealTimeSoAPausedGameStillOpensTheShop) {
    Build(true);
    DriveIn();
    engine::Time::SetTimeScale(0.0f);
    scene.world.RunFrames(15, 0.02f);
    EXPECT_EQ(events, (Events{"open", "first"}));
}

}  // namespace
