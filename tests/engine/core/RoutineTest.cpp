#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"

using namespace engine;

namespace {

class Runner : public Component {
public:
    std::vector<int> steps;

    // Calling this only creates the routine; the body begins in StartRoutine. That is why the
    // refused start in the deactivation test adds no second 1.
    Routine GameWait(double seconds) {
        steps.push_back(1);
        co_await WaitSeconds(seconds);
        steps.push_back(2);
    }
    Routine RealWait(double seconds) {
        co_await WaitRealSeconds(seconds);
        steps.push_back(3);
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            // Read after the wait, so it is the number of the frame in which the routine resumed.
            steps.push_back(static_cast<int>(Time::frameCount()));
        }
    }
    // The target of out must stay alive until the routine resumes, so the test keeps it in a local
    // across RunFrames.
    Routine PhysicsSteps(uint64_t* out) {
        co_await NextPhysicsStep();
        *out = World::Current().clock().physicsStepCount;
    }
    Routine Until(const bool* flag) {
        // Captures the pointer, not the value, so a later change of the test's flag is seen at the
        // next check.
        co_await WaitUntil([flag] { return *flag; });
        steps.push_back(4);
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Must be declared before runner: members are initialised in this order, and runner is made
    // from world.
    World world;
    Runner& runner = world.CreateObject("runner").AddComponent<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceUpToTheFirstWaitThenResumesAfterTheGameTime) {
    runner.StartRoutine(runner.GameWait(0.5));
    EXPECT_EQ(runner.steps, (std::vector<int>{1}));
    world.RunFrames(29, 1.0f / 60.0f);  // 0.483 s
    EXPECT_EQ(runner.steps.size(), 1u);
    // 31 frames make 0.517 s, past the 0.5 s wait. Stopping clearly short of the limit and then
    // clearly past it keeps float rounding from deciding the result.
    world.RunFrames(2, 1.0f / 60.0f);
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, RealTimeWaitsElapseAtTimeScaleZeroGameTimeWaitsDoNot) {
    Time::SetTimeScale(0.0f);
    runner.StartRoutine(runner.GameWait(0.2));
    runner.StartRoutine(runner.RealWait(0.2));
    world.RunFrames(30);
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 3}));
    EXPECT_EQ(Time::time(), 0.0f);
    Time::SetTimeScale(1.0f);
    // The game-time wait was held, not lost: it ends once time moves again, so 2 lands after 3.
    world.RunFrames(30);
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 3, 2}));
}

TEST_F(RoutineTest, NextFrameAndPhysicsStepWaits) {
    world.RunFrames(1);
    runner.StartRoutine(runner.Frames());
    // One frame has already run, so the three waits end in frames 2, 3 and 4; the fourth frame
    // here shows that nothing more is pushed.
    world.RunFrames(4);
    EXPECT_EQ(runner.steps, (std::vector<int>{2, 3, 4}));

    uint64_t stepSeen = 0;
    uint64_t before = world.clock().physicsStepCount;
    runner.StartRoutine(runner.PhysicsSteps(&stepSeen));
    // A short frame may hold no physics step, so several are run; the routine must still resume at
    // the first step.
    world.RunFrames(3);
    EXPECT_EQ(stepSeen, before + 1);
}

TEST_F(RoutineTest, WaitUntilChecksThePredicateEachFrame) {
    bool flag = false;
    runner.StartRoutine(runner.Until(&flag));
    world.RunFrames(5);
    EXPECT_TRUE(runner.steps.empty());
    flag = true;
    world.RunFrames(1);
    EXPECT_EQ(runner.steps, (std::vector<int>{4}));
}

TEST_F(RoutineTest, RoutineOfADeactivatedOwnerNeverResumes) {
    runner.StartRoutine(runner.GameWait(0.1));
    runner.sceneObject().SetActive(false);
    runner.sceneObject().SetActive(true);
    // Far more frames than the 10 that are enough for the same wait in the next test.
    world.RunFrames(60);
    EXPECT_EQ(runner.steps, (std::vector<int>{1}));
    // Inactive owners cannot start routines at all.
    runner.sceneObject().SetActive(false);
    // A refused start returns id 0.
    EXPECT_EQ(runner.StartRoutine(runner.GameWait(0.1)), 0u);
    EXPECT_EQ(runner.steps, (std::vector<int>{1}));
}

TEST_F(RoutineTest, DisablingTheComponentAloneKeepsItsRoutines) {
    runner.StartRoutine(runner.GameWait(0.1));
    runner.SetEnabled(false);
    world.RunFrames(10);
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 2}));
}

TEST_F(RoutineTest, StopRoutineAndDestroyedOwner) {
    RoutineId id = runner.StartRoutine(runner.GameWait(0.1));
    runner.StopRoutine(id);
    world.RunFrames(10);
    EXPECT_EQ(runner.steps, (std::vector<int>{1}));

    runner.StartRoutine(runner.GameWait(0.1));
    world.Destroy(runner.sceneObject());
    // The runner goes with its object, so the fixture's reference must not be used after this.
    world.RunFrames(10);  // the frame is destroyed with its owner; nothing resumes
}

struct PhysicsCounter : Component {
    int steps = 0;
    void PhysicsStep() override { ++steps; }
};

TEST(FrameLoopTest, PhysicsStepsFollowTheAccumulator) {
    World world;
    auto& counter = world.CreateObject("c").AddComponent<PhysicsCounter>();
    // 1/60 s frames against 0.02 s steps: five steps in the first six frames.
    std::vector<int> perFrame;
    // Time left over is carried on: 0.0167 s gives no step, 0.0333 s gives one and leaves 0.0133
    // s, and the sixth frame brings the sum to 0.1 s, five steps in all.
    for (int i = 0; i < 6; ++i) {
        int before = counter.steps;
        world.Step(1.0f / 60.0f);
        perFrame.push_back(counter.steps - before);
    }
    EXPECT_EQ(perFrame, (std::vector<int>{0, 1, 1, 1, 1, 1}));
    // A long frame runs several steps; game time is capped by the maximum frame time.
    int before = counter.steps;
    world.Step(0.1f);
    EXPECT_EQ(counter.steps - before, 5);
    before = counter.steps;
    world.Step(10.0f);
    // 16 steps take 0.32 s; the remaining 0.013 s is too short for another.
    EXPECT_EQ(counter.steps - before, 16);  // capped at 1/3 s
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
}

// With a cap, a frame of a second runs the capped steps and the game advances by only those;
// the frames and the time lost are counted. A frame that fits the cap is left alone.
TEST(FrameLoopTest, StepCapSlowsALongFrameDownInsteadOfSteppingMore) {
    World world;
    auto& counter = world.CreateObject("c").AddComponent<PhysicsCounter>();
    Clock& clock = world.clock();
    clock.maximumPhysicsSteps = 4;
    world.Step(0.08f);
    EXPECT_EQ(counter.steps, 4);
    EXPECT_EQ(clock.cappedFrames, 0u);
    world.Step(0.01f);  // half a step stays in the accumulator
    EXPECT_EQ(counter.steps, 4);

    world.Step(1.0f);
    EXPECT_EQ(counter.steps, 8);
    EXPECT_NEAR(clock.time, 0.09 + 0.07, 1e-6);  // the pending half step and three more
    EXPECT_NEAR(Time::deltaTime(), 0.07f, 1e-6f);
    EXPECT_EQ(clock.cappedFrames, 1u);
    EXPECT_NEAR(clock.droppedTime, 1.0 / 3.0 - 0.07, 1e-6);
    EXPECT_NEAR(clock.accumulator, 0.0, 1e-6);

    world.Step(1.0f / 60.0f);  // the next ordinary frame is not held back
    EXPECT_EQ(counter.steps, 8);
    EXPECT_EQ(clock.cappedFrames, 1u);
}

// A real clock that only the steps move: each step costs what the test says it does.
double g_fakeSeconds = 0.0;
double FakeClock() {
    return g_fakeSeconds;
}
struct CostlyStep : Component {
    double cost = 0.0;
    int steps = 0;
    void PhysicsStep() override {
        ++steps;
        g_fakeSeconds += cost;
    }
};

// With a budget of real time for a frame's physics, a frame owed four steps takes as many as fit
// by the cost of those it took (at least one); the game loses the rest and counts the frame.
TEST(FrameLoopTest, ExpensiveStepsStopAtTheFramesBudgetAndSlowTheGame) {
    struct Case {
        double stepCost;
        int steps;
    };
    for (const Case& k :
         {Case{0.001, 4}, Case{0.012, 4}, Case{0.02, 2}, Case{0.03, 1}, Case{1.0, 1}}) {
        SCOPED_TRACE(k.stepCost);
        World world;
        auto& costly = world.CreateObject("c").AddComponent<CostlyStep>();
        costly.cost = k.stepCost;
        Clock& clock = world.clock();
        clock.maximumPhysicsSteps = 4;
        clock.physicsBudgetSeconds = 0.05;
        clock.realClock = &FakeClock;
        world.Step(0.081f);  // four steps owed, and a little over
        EXPECT_EQ(costly.steps, k.steps);
        const bool slowed = k.steps < 4;
        EXPECT_EQ(clock.cappedFrames, slowed ? 1u : 0u);
        EXPECT_NEAR(clock.droppedTime, 0.02 * (4 - k.steps), 1e-6);
        EXPECT_NEAR(clock.time, 0.02 * k.steps + 0.001, 1e-6);  // the part step stays owed
        EXPECT_NEAR(clock.accumulator, 0.001, 1e-6);
        EXPECT_NEAR(Time::deltaTime(), 0.02 * k.steps + 0.001, 1e-6);
    }
}

}  // namespace

// Worlds keep their own clocks. A routine's waits are timed against its owner's world, and a
// stepping world's components read that world's clock, whichever world is current.
TEST(RoutineWorldsTest, WaitsAndTimeReadTheOwnersWorldWhileAnotherIsCurrent) {
    World home;
    home.RunFrames(300);  // 5 s ahead of the other world
    Runner& runner = home.CreateObject("runner").AddComponent<Runner>();
    World other;  // the current world from here on
    runner.StartRoutine(runner.GameWait(0.5));
    runner.StartRoutine(runner.Frames());
    home.RunFrames(29);  // 0.483 s
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 301, 302, 303}));
    home.RunFrames(2);
    EXPECT_EQ(runner.steps, (std::vector<int>{1, 301, 302, 303, 2}));
    EXPECT_EQ(&World::Current(), &other);
}
