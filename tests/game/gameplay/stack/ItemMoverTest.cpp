/*
 * Flies one item with the different movers and compares position, progress and arrivals with
 * worked numbers. Aiming a mover enables it, each RunFrames call advances it, and on arrival it
 * puts the item exactly on the target, raises OnReached and disables itself. So enabled() tells
 * whether a flight is under way, and arrivals counts the landings. A target within reach is
 * finished inside the aiming call, without a step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Core.h"
#include "game/gameplay/stack/item/utils/ItemMover.h"

using namespace engine;
using namespace game;

namespace {

constexpr float Step = 0.02f;  // one frame of one physics step

// Exposes the progress the flight formulas keep.
struct Probe : ItemMoverWorld {
    using ItemMoverWorld::TargetRotation;
};

struct MoverFixture : ::testing::Test {
    World world;
    SceneObject& item = world.CreateObject("Item");
    int arrivals = 0;

    // Each mover added here reports to the shared arrivals count, so a test that flies more than
    // once resets the count itself.
    template <class M>
    M& Add() {
        M& mover = item.AddComponent<M>();
        mover.SetEnabled(false);  // idle until aimed, as on a stack item
        mover.OnReached.Subscribe([this] { ++arrivals; });
        return mover;
    }
    // Steps until the mover stops; the number of the step it landed in.
    int FlyToTheEnd(ItemMover& mover, int limit = 500) {
        for (int step = 1; step <= limit; ++step) {
            world.RunFrames(1, Step);
            if (!mover.enabled()) return step;
        }
        return -1;
    }
};

TEST_F(MoverFixture, AFlightOfThreeUnitsFollowsTheArcStepByStep) {
    auto& mover = Add<ItemMoverWorld>();
    mover.SetTarget(Vec3(3, 0, 0));
    ASSERT_TRUE(mover.enabled());
    struct Expected {
        int step;
        float x, y, t;  // x < 0: not checked
    };
    // Three units in 0.75 seconds is a speed of 4, so step 1 moves 4 x 0.02 = 0.08 and t = 1 -
    // (2.92 - 0.05) / 3 = 0.0433. The height is twice t while rising and twice the rest while
    // falling: 2 x 0.469 = 0.938 at step 14, 2 x (1 - 0.508) = 0.984 at step 15. The top therefore
    // lies between those two steps.
    const Expected expected[] = {
        {1, 0.08f, 0.0867f, 0.0433f},
        {14, -1.0f, 0.938f, 0.469f},
        {15, -1.0f, 0.984f, 0.508f},
        {25, -1.0f, 0.076f, -1.0f},
    };
    int step = 0;
    for (const Expected& e : expected) {
        // Steps on from the previous row instead of starting over, so the rows must be in rising
        // order of step.
        while (step < e.step) {
            world.RunFrames(1, Step);
            ++step;
        }
        const Vec3 p = item.transform().position();
        if (e.x >= 0.0f) {
            EXPECT_NEAR(p.x, e.x, 1e-3) << "step " << e.step;
        }
        EXPECT_NEAR(p.y, e.y, 1e-3) << "step " << e.step;
        EXPECT_NEAR(p.z, 0.0f, 1e-6);
        if (e.t >= 0.0f) {
            EXPECT_NEAR(mover.Progress(), e.t, 1e-3) << "step " << e.step;
        }
        EXPECT_TRUE(mover.enabled());
        EXPECT_EQ(arrivals, 0);
    }
    // The table ends with step 25 still in flight, so this single step is the 26th.
    world.RunFrames(1, Step);
    EXPECT_FALSE(mover.enabled()) << "lands in step 26";
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(item.transform().position(), Vec3(3, 0, 0));
    EXPECT_EQ(item.transform().rotation(), QuatIdentity());
}

TEST_F(MoverFixture, AShortFlightKeepsTheMinimumSpeed) {
    // Length 1: speed 1.5 and duration 1 / 1.5 instead of 0.75, so the carrier's first step is
    // 1.5 x 0.02 = 0.03.
    auto& mover = Add<ItemMoverWorld>();
    // In 0.75 seconds one unit would need a speed of only 1.333, which is below the minimum of
    // 1.5.
    mover.SetTarget(Vec3(0, 0, 1));
    world.RunFrames(1, Step);
    EXPECT_NEAR(item.transform().position().z, 0.03f, 1e-5);
    // t = 1 - (0.97 - 0.05) / 1; tConstant = max(t, 0.02 / 0.6667).
    EXPECT_NEAR(mover.Progress(), 0.08f, 1e-5);
    // The share of time is 0.02 / 0.6667 = 0.03, so the larger 0.08 is taken here as well.
    EXPECT_NEAR(mover.TimeProgress(), 0.08f, 1e-5);
    EXPECT_GT(FlyToTheEnd(mover), 0);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MoverFixture, ATargetWithinReachIsPlacedAtOnceWithoutAFlight) {
    auto& mover = Add<ItemMoverWorld>();
    item.transform().SetPosition({0, 0, 0});
    mover.SetTarget(Vec3(0.2f, 0, 0.05f));  // squared distance 0.0425, under 0.05
    EXPECT_FALSE(mover.enabled());
    // OnReached is raised from within SetTarget, so listeners must be subscribed before the mover
    // is aimed.
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(item.transform().position(), Vec3(0.2f, 0, 0.05f));
}

TEST_F(MoverFixture, AStraightMoverRisesToTheTargetHeightAndKeepsIt) {
    auto& mover = Add<ItemMoveStraight>();
    mover.SetTarget(Vec3(4, 2, 0));
    float highest = 0.0f;
    // Without this flag the test would pass even if no step of the second half had been seen.
    bool fallingHalfChecked = false;
    for (int step = 0; step < 200 && mover.enabled(); ++step) {
        world.RunFrames(1, Step);
        // The landing step is left out, since the checks below are meant for an item in flight.
        if (!mover.enabled()) break;
        const float y = item.transform().position().y;
        EXPECT_LE(y, 2.0f + 1e-5);
        // The height may stay level but not drop, apart from a small rounding margin.
        EXPECT_GE(y + 1e-5, highest);
        highest = std::max(highest, y);
        // Past the middle an arc would be coming down; this mover has to stay at the target height
        // of 2.
        if (mover.Progress() > 0.5f) {
            EXPECT_NEAR(y, 2.0f, 1e-5);
            fallingHalfChecked = true;
        }
    }
    EXPECT_TRUE(fallingHalfChecked);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MoverFixture, AReAimMidFlightKeepsHeightAndRotationContinuous) {
    SceneObject& target = world.CreateObject("Target");
    target.transform().SetPosition({3, 0, 0});
    // The turn of 90 degrees gives the rotation blend something to do, so that a restart would
    // show.
    target.transform().SetEulerAngles({0, 90, 0});
    auto& mover = Add<ItemMoverTransform>();
    // The three-unit flight tested above passes its top between steps 14 and 15, so 6 falls before
    // it and 18 after it.
    for (float afterSteps : {6.0f, 18.0f}) {  // once rising, once falling
        SCOPED_TRACE(afterSteps);
        // The first pass ends with the item parented to the target, so the second must detach it
        // before placing it at the start.
        item.transform().SetParent(nullptr, false);
        item.transform().SetPosition({0, 0, 0});
        item.transform().SetRotation(QuatIdentity());
        arrivals = 0;
        mover.SetTarget(&target.transform(), Vec3(0, 0, 0));
        // Stops one step early, so that the last step before the re-aim can be measured and used
        // as the yardstick for the step after it.
        world.RunFrames(static_cast<int>(afterSteps) - 1, Step);
        const Vec3 previous = item.transform().position();
        const Quat rotPrevious = item.transform().rotation();
        world.RunFrames(1, Step);
        ASSERT_TRUE(mover.enabled());
        const Vec3 before = item.transform().position();
        const Quat rotBefore = item.transform().rotation();
        const float usualMove = glm::length(before - previous);
        const float usualTurn = QuatAngle(rotPrevious, rotBefore);
        const float tBefore = mover.Progress();

        mover.AddOffset(Vec3(0, 0, 1));  // the slot moves one unit
        EXPECT_NEAR(mover.Progress(), tBefore, 0.05f);
        world.RunFrames(1, Step);
        const Vec3 after = item.transform().position();
        const Quat rotAfter = item.transform().rotation();
        // The longer remaining flight may speed the carrier up, but the height and the rotation
        // carry on from where they were: a restarted arc would drop the item by most of its
        // height, a restarted blend would turn it back.
        const float usualClimb = std::abs(before.y - previous.y);
        // The allowance of 0.02 keeps the limit usable when the usual climb is very small.
        EXPECT_LT(std::abs(after.y - before.y), 1.5f * usualClimb + 0.02f);
        EXPECT_LT(QuatAngle(rotBefore, rotAfter), 1.5f * usualTurn);
        EXPECT_LT(glm::length(after - before), 2.0f * usualMove);

        EXPECT_GT(FlyToTheEnd(mover), 0);
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(item.transform().parent(), &target.transform());
        // The offset is in the target's own frame, so it is compared with the local position, not
        // the world one.
        EXPECT_NEAR(glm::length(item.transform().localPosition() - Vec3(0, 0, 1)), 0.0f, 1e-5);
        EXPECT_EQ(item.transform().localRotation(), QuatIdentity());
    }
}

TEST_F(MoverFixture, AReAimWithinReachArrivesOnceAndStops) {
    auto& mover = Add<ItemMoverWorld>();
    mover.SetTarget(Vec3(3, 0, 0));
    world.RunFrames(10, Step);
    const Vec3 here = item.transform().position();
    // 0.1 away is 0.01 squared, under the 0.05 that counts as within reach, so the running flight
    // ends inside this call.
    mover.SetTarget(here + Vec3(0.1f, 0, 0));
    EXPECT_FALSE(mover.enabled());
    EXPECT_EQ(arrivals, 1);
    // Three more steps show that the flight given up does not arrive a second time.
    world.RunFrames(3, Step);
    EXPECT_EQ(arrivals, 1);
}

TEST_F(MoverFixture, TheSameTransformTargetChangesNothingMidFlight) {
    SceneObject& target = world.CreateObject("Target");
    target.transform().SetPosition({0, 0, 5});
    auto& mover = Add<ItemMoverTransform>();
    mover.SetTarget(&target.transform(), Vec3(0, 1, 0));
    world.RunFrames(5, Step);
    const float t = mover.Progress();
    mover.SetTarget(&target.transform(), Vec3(0, 1, 0));
    // Compared exactly: a repeated call with the same target and offset must not recompute the
    // progress at all.
    EXPECT_EQ(mover.Progress(), t);

    // A target that moves is followed; the arc's top does not come down while rising.
    target.transform().SetPosition({2, 0, 5});
    // The end point is the target's new position (2, 0, 5) plus the offset (0, 1, 0).
    EXPECT_GT(FlyToTheEnd(mover), 0);
    EXPECT_NEAR(glm::length(item.transform().position() - Vec3(2, 1, 5)), 0.0f, 1e-5);
}

TEST_F(MoverFixture, TheLocalGlideRunsInTheFrameUpdateAndEndsOnTheOffset) {
    SceneObject& parent = world.CreateObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    // With the parent at x = 10, a glide that mixed up local and world positions would miss the
    // values below.
    item.transform().SetParent(&parent.transform(), false);
    auto& mover = item.AddComponent<ItemMoverLocal>();
    mover.SetEnabled(false);
    mover.SetOffset(Vec3(0, 3, 0));  // speed 4
    ASSERT_TRUE(mover.enabled());
    world.RunFrames(1, 0.1f);  // frame updates only count frames, not physics steps
    // One frame of 0.1 seconds at speed 4 is 0.4.
    EXPECT_NEAR(item.transform().localPosition().y, 0.4f, 1e-5);
    // Two seconds at speed 4 would cover 8 units, so the glide has to stop at the offset and not
    // overshoot.
    world.RunFrames(20, 0.1f);
    EXPECT_FALSE(mover.enabled());
    EXPECT_EQ(item.transform().localPosition(), Vec3(0, 3, 0));

    mover.SetOffset(Vec3(0, 3.2f, 0));  // within reach: placed at once
    EXPECT_FALSE(mover.enabled());
    EXPECT_EQ(item.transform().localPosition(), Vec3(0, 3.2f, 0));
}

}  // namespace
