/*
 * Checks that the base zone and the next-level zone raise their enter and leave events for player
 * colliders and for nothing else. The fixture builds both zones, subscribes counters to their
 * events and runs a frame; tests then move bodies between a zone and a spot outside and compare
 * the counters. Events count per collider, not per body. Switching a zone off and on resets its
 * contacts, which the second test relies on.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/NextLevelTriggerZone.h"
#include "tests/game/GameScene.h"
#include "tests/game/trigger_zones/ZoneTestSupport.h"

using engine::Vec3;
using namespace zone_test;

namespace {

struct Counts {
    int arrived = 0;
    int left = 0;
};

constexpr Vec3 BaseAt{0.0f, 0.0f, 0.0f};
// Far enough from the base zone that a body standing in one does not touch the other, which the
// check on the other zone's counts depends on.
constexpr Vec3 NextLevelAt{20.0f, 0.0f, 0.0f};

class BaseZonesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Build([&] {
            baseZone = &MakeZone(scene.world, "Base", BaseAt).AddComponent<game::BaseTriggerZone>();
            nextLevelZone = &MakeZone(scene.world, "NextLevelZone", NextLevelAt)
                                 .AddComponent<game::NextLevelTriggerZone>();
        });
        // The zone pointers are set inside the Build callback, so subscribing has to wait until
        // Build has returned.
        baseZone->OnComeToBaseEvent.Subscribe([this] { ++base.arrived; });
        baseZone->OnLeaveBaseEvent.Subscribe([this] { ++base.left; });
        nextLevelZone->OnNextLevelZoneActivateEvent.Subscribe([this] { ++nextLevel.arrived; });
        nextLevelZone->OnNextLevelZoneDeactivateEvent.Subscribe([this] { ++nextLevel.left; });
        scene.world.RunFrames(1);
    }

    testscene::GameScene scene;
    game::BaseTriggerZone* baseZone = nullptr;
    game::NextLevelTriggerZone* nextLevelZone = nullptr;
    Counts base;
    Counts nextLevel;
};

TEST_F(BaseZonesTest, EachZoneAnnouncesEveryEntryAndExitOfAPlayerColliderOnly) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> tags;
        // Events expected from one zone for one crossing, in each direction: one for each collider
        // tagged Player, so two such colliders give 2 and other tags give 0.
        int perCrossing;
    };
    const Case cases[] = {
        {"vehicle", {"Player"}, 1}, {"vehicle with two colliders", {"Player", "Player"}, 2},
        {"loot item", {"Item"}, 0}, {"wrecking ball", {"Ball"}, 0},
        {"untagged", {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneObject& body = MakeBody(scene.world, c.name, c.tags, Outside);
        scene.world.RunFrames(1);
        const struct {
            Vec3 at;
            // References to the fixture's counters, so the reset below clears the very fields the
            // subscribed lambdas increment, even though the entry is const.
            Counts& counts;
            Counts& other;
        } zones[] = {{BaseAt, base, nextLevel}, {NextLevelAt, nextLevel, base}};
        for (const auto& zone : zones) {
            zone.counts = {};
            zone.other = {};
            MoveTo(scene.world, body, zone.at);
            EXPECT_EQ(zone.counts.arrived, c.perCrossing);
            EXPECT_EQ(zone.counts.left, 0);
            MoveTo(scene.world, body, Outside);
            // Checked again after leaving, so an exit that was also announced as an arrival would
            // be caught.
            EXPECT_EQ(zone.counts.arrived, c.perCrossing);
            EXPECT_EQ(zone.counts.left, c.perCrossing);
            EXPECT_EQ(zone.other.arrived + zone.other.left, 0);
        }
        // Takes this body out of play before the next case, as the bodies all live in the same
        // world and wait at the same spot.
        body.SetActive(false);
    }
}

TEST_F(BaseZonesTest, AnInactiveNextLevelZoneRaisesNothingUntilItIsSwitchedOn) {
    engine::SceneObject& vehicle = MakeBody(scene.world, "Vehicle", {"Player"}, Outside);
    scene.world.RunFrames(1, 0.02f);
    nextLevelZone->sceneObject().SetActive(false);
    MoveTo(scene.world, vehicle, NextLevelAt);
    // A full visit, in and out, while the zone is off must leave both counters at 0.
    MoveTo(scene.world, vehicle, Outside);
    EXPECT_EQ(nextLevel.arrived + nextLevel.left, 0);

    nextLevelZone->sceneObject().SetActive(true);
    MoveTo(scene.world, vehicle, NextLevelAt);
    EXPECT_EQ(nextLevel.arrived, 1);

    // Switched off and on again while the vehicle stands on it: it arrives anew, so the island
    // completed with the vehicle already waiting there still offers the next level.
    nextLevelZone->sceneObject().SetActive(false);
    // Frames have to run while the zone is off; the vehicle does not move, so the second arrival
    // can come only from switching the zone.
    scene.world.RunFrames(2, 0.02f);
    nextLevelZone->sceneObject().SetActive(true);
    scene.world.RunFrames(2, 0.02f);
    // One arrival from driving in and one from switching on again, with no exit between them.
    EXPECT_EQ(nextLevel.arrived, 2);
    EXPECT_EQ(nextLevel.left, 0) << "a zone switched off takes its contacts without an exit";
}

}  // namespace
