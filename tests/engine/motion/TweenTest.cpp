/*
 * Tests tweens by running a World for a counted number of 1/60 s frames and reading the transform
 * afterwards. A tween is started by a static call on a transform, is advanced by the world's
 * TweenManager, and drops out of the active count when it finishes or its target is destroyed. End
 * values are mostly compared exactly, since a finished tween must land on its target and not
 * merely near it. Sequences, overlaps, early kills and physics-timed tweens are covered as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/Tween.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
protected:
    World world;
    TweenManager& tweens = TweenManager::Of(world);
    SceneObject& object = world.CreateObject("target");
    Transform& t = object.transform();
};

TEST_F(TweenTest, MoveEndsExactlyOnTargetAtItsDurationAndCompletesOnce) {
    // The x and z values are unlike the defaults, so the final comparison shows that MoveY leaves
    // them alone.
    t.SetPosition(Vec3(3.0f, -100.0f, 7.0f));
    int completed = 0;
    Tween::MoveY(t, 300.0f, 0.5f).OnComplete([&] { ++completed; });

    world.RunFrames(15);  // halfway: the default ease is past the middle already
    // Linear motion would be exactly here at half time: -100 plus half of 400.
    EXPECT_GT(t.position().y, 100.0f);
    EXPECT_LT(t.position().y, 300.0f);
    EXPECT_EQ(completed, 0);

    world.RunFrames(15);  // 30 frames of 1/60 s
    EXPECT_EQ(t.position(), Vec3(3.0f, 300.0f, 7.0f));
    EXPECT_EQ(completed, 1);
    // Runs on past the end, to show that the callback does not fire again.
    world.RunFrames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, EachKindReachesItsEndValue) {
    SceneObject& parent = world.CreateObject("parent");
    parent.transform().SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    t.SetParent(&parent.transform(), false);
    const Quat turned = EulerToQuat(Vec3(0.0f, 90.0f, 0.0f));

    Tween::LocalMove(t, Vec3(1.0f, 2.0f, 3.0f), 0.3f);
    Tween::Scale(t, 0.0f, 0.3f);
    Tween::LocalRotate(t, turned, 0.3f);
    world.RunFrames(18);
    EXPECT_EQ(t.localPosition(), Vec3(1.0f, 2.0f, 3.0f));
    // The parent stands at x = 10 without rotation or scale, so local x = 1 gives 11.
    EXPECT_EQ(t.position(), Vec3(11.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.localScale(), Vec3(0.0f));
    EXPECT_LT(QuatAngle(t.localRotation(), turned), 1e-3f);

    Tween::MoveX(t, -40.4f, 0.2f, /*snapping*/ true);
    world.RunFrames(6);
    // Snapping applies along the way too: the value is whole in the middle of the tween.
    EXPECT_EQ(t.position().x, std::round(t.position().x));
    world.RunFrames(6);
    // The end value is rounded as well, from -40.4 to -40.
    EXPECT_EQ(t.position().x, -40.0f);
}

TEST_F(TweenTest, RealTimeRunsAtTimeScaleZeroGameTimeDoesNot) {
    SceneObject& other = world.CreateObject("other");
    Time::SetTimeScale(0.0f);
    // Same move, same length, different clock: after 30 frames the first is done and the second
    // has not moved.
    Tween::MoveX(t, 5.0f, 0.5f).SetRealTime(true);
    Tween::MoveX(other.transform(), 5.0f, 0.5f);
    world.RunFrames(30);
    EXPECT_EQ(t.position().x, 5.0f);
    EXPECT_EQ(other.transform().position().x, 0.0f);
}

TEST_F(TweenTest, ShakeMovesOnlyAlongItsStrengthAndEndsWhereItStarted) {
    const Vec3 start(4.0f, 1.5f, -2.0f);
    t.SetLocalPosition(start);
    // Guards against a shake that does nothing, which would pass the other checks.
    bool moved = false;
    Tween::ShakePosition(t, ShakeSettings{1.0f, Vec3(1.0f, 0.0f, 1.0f), 10, 90.0f, false, true});
    // One frame short of the 60 that make up the second, so the return to the start can be checked
    // on its own.
    for (int i = 0; i < 59; ++i) {
        world.RunFrames(1);
        const Vec3 p = t.localPosition();
        EXPECT_EQ(p.y, start.y);
        EXPECT_LE(std::abs(p.x - start.x), 1.0f + 1e-4f);
        moved = moved || glm::distance(p, start) > 0.1f;
    }
    EXPECT_TRUE(moved);
    world.RunFrames(1);
    EXPECT_EQ(t.localPosition(), start);
}

TEST_F(TweenTest, SequenceRunsItsPartsInOrderEachFromWhereTheLastEnded) {
    std::vector<std::string> log;
    // The parts last 0.5, 0.1 and 0.2 s, which is 30, 6 and 12 frames, matching the three runs
    // below.
    auto seq = Tween::Sequence(world);
    seq.Append(Tween::Scale(t, 1.5f, 0.5f).OnComplete([&] { log.push_back("grow"); }))
        .AppendInterval(0.1f)
        .AppendCallback([&] { log.push_back("pause over"); })
        .Append(Tween::Scale(t, 1.0f, 0.2f).OnComplete([&] { log.push_back("settle"); }))
        .OnComplete([&] { log.push_back("sequence"); });

    world.RunFrames(30);
    EXPECT_EQ(t.localScale(), Vec3(1.5f));
    EXPECT_EQ(log, (std::vector<std::string>{"grow"}));
    world.RunFrames(6);
    EXPECT_EQ(log, (std::vector<std::string>{"grow", "pause over"}));
    EXPECT_NEAR(t.localScale().x, 1.5f, 1e-3f);  // the second scale starts from 1.5
    world.RunFrames(12);
    EXPECT_EQ(t.localScale(), Vec3(1.0f));
    // The last part completes before the sequence that contains it.
    EXPECT_EQ(log, (std::vector<std::string>{"grow", "pause over", "settle", "sequence"}));
}

TEST_F(TweenTest, DestroyingTheTargetMidTweenStopsItSilently) {
    SceneObject& other = world.CreateObject("other");
    int completed = 0;
    Tween::MoveZ(t, 10.0f, 1.0f).OnComplete([&] { ++completed; });
    // The first part moves another object and ends after 0.1 s; at frame 20 the second is under
    // way on the object about to be destroyed.
    auto seq = Tween::Sequence(world);
    seq.Append(Tween::MoveZ(other.transform(), 1.0f, 0.1f))
        .Append(Tween::MoveZ(t, 2.0f, 0.5f))
        .OnComplete([&] { ++completed; });
    world.RunFrames(20);
    Destroy(object);
    world.RunFrames(60);
    // Neither the single tween nor the sequence may report completion when its target disappears.
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.activeCount(), 0);
    EXPECT_EQ(other.transform().position().z, 1.0f);
}

TEST_F(TweenTest, OverlappingTweensOnOnePropertyFollowTheLatest) {
    Tween::MoveX(t, 100.0f, 1.0f);
    world.RunFrames(30);
    // The older tween has 0.5 s left, so both would end on the same frame; the result of -50 shows
    // which one wins.
    auto latest = Tween::MoveX(t, -50.0f, 0.5f);
    world.RunFrames(1);
    const float afterOne = t.position().x;
    EXPECT_LT(afterOne, 100.0f);
    world.RunFrames(29);
    EXPECT_EQ(t.position().x, -50.0f);
    EXPECT_FALSE(latest.IsActive());
}

TEST_F(TweenTest, KillStopsOrCompletesAndPhysicsTweensStepWithPhysics) {
    int completed = 0;
    auto h = Tween::MoveX(t, 8.0f, 1.0f).OnComplete([&] { ++completed; });
    world.RunFrames(3);
    // Passing true jumps to the end value and runs the completion callback, both before any
    // further frame.
    h.Kill(true);
    EXPECT_EQ(t.position().x, 8.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(h.IsActive());

    Tween::MoveX(t, 0.0f, 1.0f).OnComplete([&] { ++completed; });
    // Returns how many tweens it stopped. Without completion, x stays at 8 and the callback count
    // at 1.
    EXPECT_EQ(Tween::Kill(t), 1);
    world.RunFrames(90);
    EXPECT_EQ(t.position().x, 8.0f);
    EXPECT_EQ(completed, 1);

    Tween::MoveX(t, 0.0f, 0.1f).SetUpdateInPhysics(true);
    world.RunFrames(6);  // 0.1 s: five physics steps of 0.02 s
    EXPECT_EQ(t.position().x, 0.0f);
}

}  // namespace
