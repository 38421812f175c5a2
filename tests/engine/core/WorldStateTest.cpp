// The current world, invariant checks and the leak report: the guards that stop misuse before it
// corrupts state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Core.h"
#include "engine/core/ProcessState.h"

using namespace engine;

namespace {

struct Probe : Component {
    World* seen = nullptr;
    void Update() override { seen = World::CurrentOrNull(); }
};

bool Listed(const std::vector<ProcessState::Leak>& leaks, const std::string& what) {
    return std::any_of(leaks.begin(), leaks.end(),
                       [&](const ProcessState::Leak& l) { return l.what == what; });
}

}  // namespace

TEST(CurrentWorldTest, WorldsDestroyedInAnyOrderNeverLeaveAFreedOneCurrent) {
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    auto c = std::make_unique<World>();
    EXPECT_EQ(World::CurrentOrNull(), c.get());
    b.reset();  // out of creation order
    EXPECT_EQ(World::CurrentOrNull(), c.get());
    c.reset();
    EXPECT_EQ(World::CurrentOrNull(), a.get());
    a.reset();
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
}

TEST(CurrentWorldTest, AWorldIsCurrentWhileItStepsThenTheOuterOneAgain) {
    World first;
    Probe& probe = first.CreateObject("Probe").AddComponent<Probe>();
    World second;
    ASSERT_EQ(&World::Current(), &second);
    first.RunFrames(1);
    EXPECT_EQ(probe.seen, &first);
    EXPECT_EQ(&World::Current(), &second);
}

TEST(CurrentWorldDeathTest, CurrentWithNoWorldStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(World::Current(), "no world exists");
}

#if defined(RUBBLE_ASSERTS)
TEST(CurrentWorldDeathTest, AnObjectDestroyedThroughAnotherWorldStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World home, other;
    SceneObject& crate = home.CreateObject("Crate");
    EXPECT_DEATH(other.Destroy(crate), "a world it is not in");
}
#endif

TEST(LeakReportTest, NamesWhatAWorldStillHoldsAndNothingOnceItIsGone) {
    const size_t before = ProcessState::Leaks().size();
    {
        World world;
        world.CreateObject("Crate").AddComponent<Probe>();
        auto leaks = ProcessState::Leaks();
        EXPECT_TRUE(Listed(leaks, "scene object 'Crate'"));
        EXPECT_TRUE(std::any_of(leaks.begin(), leaks.end(), [](const ProcessState::Leak& l) {
            return l.what.find("Probe on 'Crate'") != std::string::npos;
        }));
    }
    EXPECT_EQ(ProcessState::Leaks().size(), before);
}
