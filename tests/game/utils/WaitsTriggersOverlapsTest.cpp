#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/utils/Overlaps.h"
#include "game/utils/TriggerHelper.h"
#include "game/utils/Waiters.h"

using namespace engine;
using game::Overlaps;
using game::TriggerHelper;
using game::TriggerHelperInterval;
using game::Waiters;

namespace {

TEST(WaitersTest, OneCachedWaitPerDurationAndNoneForNoTime) {
    const auto half = Waiters::Wait(0.5f, true);
    ASSERT_TRUE(half);
    EXPECT_EQ(Waiters::Wait(0.5f, true), half);
    EXPECT_EQ(Waiters::Wait(0.5f, false), half) << "a cached wait is found either way";
    EXPECT_NE(Waiters::Wait(0.25f, true), half);
    EXPECT_DOUBLE_EQ(half.get()->seconds, 0.5);

    // Without caching a new wait is made and kept nowhere: a later cached call makes another.
    const size_t stored = Waiters::ScaledCount();
    const auto loose = Waiters::Wait(0.75f, false);
    ASSERT_TRUE(loose);
    EXPECT_EQ(Waiters::ScaledCount(), stored);
    const auto kept = Waiters::Wait(0.75f, true);
    EXPECT_NE(kept, loose);
    EXPECT_EQ(Waiters::ScaledCount(), stored + 1);

    EXPECT_EQ(Waiters::WaitUnscaled(0.5f, true), Waiters::WaitUnscaled(0.5f, true));
    EXPECT_EQ(Waiters::UnscaledCount(), 1u) << "real-time waits have a cache of their own";
    for (float none : {0.0f, -1.0f}) {
        EXPECT_FALSE(Waiters::Wait(none, true)) << none;
        EXPECT_FALSE(Waiters::WaitUnscaled(none, true)) << none;
    }
    EXPECT_EQ(&Waiters::NextPhysicsStep(), &Waiters::NextPhysicsStep());
    EXPECT_EQ(&Waiters::EndFrame(), &Waiters::EndFrame());
}

// Awaits what Waiters hands out and notes the clocks when it resumes.
class Sleeper final : public Component {
public:
    double gameAt = -1.0, realAt = -1.0;
    uint64_t frameAt = 0;
    template <class Wait>
    Routine Sleep(Wait wait) {
        co_await wait;
        gameAt = world().clock().time;
        realAt = world().clock().unscaledTime;
        frameAt = world().clock().frameCount;
    }
};

TEST(WaitersTest, RoutinesResumeAfterTheWaitOrAtTheNextFrameForNone) {
    World world;
    auto& game = world.CreateObject("game").AddComponent<Sleeper>();
    auto& real = world.CreateObject("real").AddComponent<Sleeper>();
    auto& none = world.CreateObject("none").AddComponent<Sleeper>();
    world.RunFrames(1, 0.1f);
    const uint64_t frame = world.clock().frameCount;
    game.StartRoutine(game.Sleep(Waiters::Wait(0.5f)));
    none.StartRoutine(none.Sleep(Waiters::Wait(0.0f)));
    world.clock().timeScale = 0.0f;  // game time stands, real time runs
    real.StartRoutine(real.Sleep(Waiters::WaitUnscaled(0.5f)));
    world.RunFrames(10, 0.1f);
    EXPECT_EQ(none.frameAt, frame + 1);
    EXPECT_LT(game.gameAt, 0.0) << "no game time has passed";
    EXPECT_GE(real.realAt, 0.6 - 1e-9);
    world.clock().timeScale = 1.0f;
    world.RunFrames(10, 0.1f);
    EXPECT_GT(game.gameAt, 0.0);
}

struct Marked {
    virtual ~Marked() = default;
};
struct Door final : Component, Marked {};

struct TriggerHelperTest : ::testing::Test {
    World world;
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    SceneObject& doorObject = world.CreateObject("door");
    Door& door = doorObject.AddComponent<Door>();
    SphereCollider& doorCollider = doorObject.AddComponent<SphereCollider>();
    SceneObject& plain = world.CreateObject("plain");
    SphereCollider& plainCollider = plain.AddComponent<SphereCollider>();
    std::vector<Marked*> calls;
    TriggerHelperTest() { doorObject.SetTag("Player"); }
};

TEST_F(TriggerHelperTest, EntryRemembersWhatItFindsAndStaysCallBackWhileEnabled) {
    TriggerHelper<Marked> helper("Player", [&](Marked* m) { calls.push_back(m); });
    EXPECT_TRUE(helper.CompareTag(doorCollider));
    EXPECT_FALSE(helper.CompareTag(plainCollider));

    helper.TriggerEnter(plainCollider);  // nothing of the type on it
    helper.TriggerStay(plainCollider);
    EXPECT_TRUE(helper.Values().empty());
    EXPECT_TRUE(calls.empty());

    helper.Enabled = false;
    helper.TriggerEnter(doorCollider);
    helper.TriggerStay(doorCollider);
    ASSERT_EQ(helper.Values().size(), 1u);
    EXPECT_EQ(helper.Values().at(&doorCollider), &door);
    EXPECT_TRUE(calls.empty()) << "recorded, but no callback while disabled";
    helper.Enabled = true;
    helper.TriggerStay(doorCollider);
    EXPECT_EQ(calls, std::vector<Marked*>{&door});

    helper.TriggerExit(doorCollider);
    helper.TriggerStay(doorCollider);
    EXPECT_EQ(calls.size(), 1u) << "gone after its exit";
    helper.TriggerEnter(doorCollider);
    EXPECT_EQ(calls.size(), 2u);
    helper.Clear();
    EXPECT_TRUE(helper.Values().empty());
}

TEST_F(TriggerHelperTest, TheIntervalHelperCallsBackAtMostOncePerIntervalOfGameTime) {
    TriggerHelperInterval<Door> helper("Player", 1.0f, [&](Door* d) { calls.push_back(d); });
    world.RunFrames(40, 0.25f);
    const float entry = Time::time();
    EXPECT_GE(entry, 9.9f);
    helper.TriggerEnter(doorCollider);
    EXPECT_EQ(calls.size(), 1u) << "at its entry";
    world.RunFrames(2, 0.25f);
    ASSERT_NEAR(Time::time(), entry + 0.5f, 1e-4f);
    helper.TriggerStay(doorCollider);
    EXPECT_EQ(calls.size(), 1u);
    world.RunFrames(2, 0.25f);
    ASSERT_NEAR(Time::time(), entry + 1.0f, 1e-4f);
    helper.TriggerStay(doorCollider);
    EXPECT_EQ(calls.size(), 2u) << "the first stay an interval later";
    helper.TriggerStay(doorCollider);
    EXPECT_EQ(calls.size(), 2u);

    // Leaving forgets its timing: a new entry calls back at once.
    helper.TriggerExit(doorCollider);
    helper.TriggerEnter(doorCollider);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(OverlapsTest, QueriesFillOneSharedBuffer) {
    World world;
    world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    auto sphere = [&](const char* name, float x, int layer = 0) -> Collider& {
        SceneObject& o = world.CreateObject(name);
        o.SetLayer(layer);
        o.transform().SetPosition(Vec3(x, 0, 0));
        auto& c = o.AddComponent<SphereCollider>();
        c.SetRadius(0.25f);
        return c;
    };
    Collider& near = sphere("near", 0.0f);
    Collider& layered = sphere("layered", 0.5f, 3);
    Collider& edge = sphere("edge", 1.0f);
    Collider& far = sphere("far", 10.0f);
    world.RunFrames(1);

    Overlaps::Buffer* first = nullptr;
    ASSERT_EQ(Overlaps::Sphere(Vec3(0.0f), 1.5f, first), 3);
    ASSERT_EQ(first, &Overlaps::Colliders());
    std::vector<Collider*> found(first->begin(), first->begin() + 3);
    for (Collider* c : {&near, &layered, &edge})
        EXPECT_NE(std::find(found.begin(), found.end(), c), found.end()) << c->name();

    Overlaps::Buffer* second = nullptr;
    ASSERT_EQ(Overlaps::Sphere(Vec3(10, 0, 0), 0.5f, second), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ((*first)[0], &far) << "the first call's buffer holds the second's results";

    Overlaps::Buffer* out = nullptr;
    ASSERT_EQ(Overlaps::Sphere(Vec3(0.0f), 1.5f, 1 << 3, out), 1);
    EXPECT_EQ((*out)[0], &layered);
    ASSERT_EQ(Overlaps::Box(Vec3(1, 0, 0), Vec3(0.2f), QuatIdentity(), AllLayers, out), 1);
    EXPECT_EQ((*out)[0], &edge);
}

}  // namespace
