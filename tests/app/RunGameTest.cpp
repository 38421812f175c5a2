// The game loop of the executable, run in this process: how a run ends and what it leaves.
#include <gtest/gtest.h>

#include <unistd.h>
#include "Scratch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Hooks.h"
#include "app/Options.h"
#include "app/Run.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/KeyValueStore.h"

namespace {

// The component lives in a world that RunGame runs and the test gets no handle to, so the count is
// kept out here, where it outlasts the run. SetUp zeroes it for each test.
int g_quitCalls = 0;

// Stores its frame count on the quit call, as the game saves; can stop game time at start.
class QuitSaver : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("_timeScale", _timeScale); }

protected:
    // Takes effect only once this runs, so time that passes before Start still counts at the
    // earlier scale.
    void Start() override { engine::Time::SetTimeScale(_timeScale); }
    void OnApplicationQuit() override {
        ++g_quitCalls;
        // Storing the frame number ties the save to the moment of the call: 12 after a 12-frame
        // run means it came after the last frame.
        engine::SaveStore().SetInt("quitFrame", static_cast<int>(engine::Time::frameCount()));
    }

private:
    float _timeScale = 1.0f;
};

class RunGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testenv::ScratchPath("game");
        std::filesystem::remove_all(dir);
        g_quitCalls = 0;
        std::filesystem::create_directories(dir + "/scenes");
        rubble::Hooks().registerTypes = [] {
            engine::ComponentRegistry::Instance().Register<QuitSaver>("QuitSaver");
        };
        options.headless = true;
        options.content = dir;
        options.save = dir + "/save.db";
        options.seed = 1;
    }

    void WriteScene(float timeScale) {
        std::ofstream(dir + "/build.json") << R"({"scenes": ["scenes/main.json"]})";
        // Each temporary stream closes at the end of its statement, so both files are complete on
        // disk before the run reads them. A scale of 1.0f is written as 1 and 0.0f as 0, both
        // valid JSON numbers.
        std::ofstream(dir + "/scenes/main.json")
            << R"({"objects": [{"name": "Saver", "components": [{"type": "QuitSaver", "fields": {"_timeScale": )"
            << timeScale << "}}]}]}";
    }

    // Parses everything the run printed, so any stdout output besides the report makes the parse
    // throw. The exit code goes into the member because the return value is the report.
    nlohmann::json RunWithReport() {
        options.report = true;
        ::testing::internal::CaptureStdout();
        exitCode = rubble::RunGame(options);
        return nlohmann::json::parse(::testing::internal::GetCapturedStdout());
    }

    std::string dir;
    rubble::Options options;
    int exitCode = -1;
};

TEST_F(RunGameTest, TheQuitCallGoesOutOnceAndItsSaveLandsInTheSaveFile) {
    WriteScene(1.0f);
    options.frames = 12;
    rubble::Hooks().fillReport = [](engine::World& world, nlohmann::json& report) {
        report["cash"] = world.Find("Saver") ? 5 : -1;
    };
    const nlohmann::json report = RunWithReport();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(g_quitCalls, 1);
    EXPECT_EQ(report["frames"], 12);
    EXPECT_EQ(report["cash"], 5) << "the game's figures come from the world that ran";
    // Reopens the file after RunGame has returned, so the value is read back from the save and not
    // from the run's own store.
    EXPECT_EQ(engine::KeyValueStore::Open(options.save)->GetInt("quitFrame"), 12);
}

TEST_F(RunGameTest, AStoppedClockEndsAtTheFrameCap) {
    WriteScene(0.0f);
    // One second of game time is never reached at scale 0, so only the cap can end the run, here
    // at 600 + 600 = 1200 frames.
    options.seconds = 1.0;
    const nlohmann::json report = RunWithReport();
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(report["stoppedAtFrameCap"].get<bool>());
    EXPECT_EQ(report["frames"], 60 * 10 + 600);
    // One frame of 1/60 s is about 0.0167, under the bound; a second one would make 0.033 and
    // fail.
    EXPECT_LT(report["gameTime"].get<double>(), 0.02) << "only the frame before the start";
    EXPECT_EQ(g_quitCalls, 1);
}

TEST_F(RunGameTest, AutoplayStartsOnceTheFirstSceneIsThere) {
    WriteScene(1.0f);
    options.frames = 3;
    options.autoplay = true;
    int starts = 0;
    bool sawScene = false;
    rubble::Hooks().startAutoplay = [&](engine::World& world) {
        ++starts;
        // Looked up inside the hook, so it records the world as autoplay begins, not as the run
        // ends.
        sawScene = world.Find("Saver") != nullptr;
    };
    EXPECT_EQ(rubble::RunGame(options), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(sawScene);
}

// A real clock on which every reading is a second later: each physics step looks far over any
// budget.
double g_slowSeconds = 0.0;
double SlowClock() {
    return g_slowSeconds += 1.0;
}

// Wherever the frame time is fixed, a frame takes the steps its time owes however long they
// take, so a run plays the same on any machine; only a window's own pace has a budget.
TEST_F(RunGameTest, FixedFrameTimesStepTheSameHoweverLongTheStepsTake) {
    WriteScene(3.0f);  // three times as fast: a frame owes up to three steps
    const std::string script = dir + "/input.txt";
    std::ofstream(script) << "0.0 key Up down\n";
    testenv::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    struct Case {
        const char* name;
        bool headless, input, record;
        bool budget;
    };
    for (const Case& k : {Case{"headless", true, false, false, false},
                          Case{"headless, scripted", true, true, false, false},
                          Case{"window, scripted", false, true, false, false},
                          Case{"window, recorded", false, false, true, false},
                          Case{"window at its own pace", false, false, false, true}}) {
        SCOPED_TRACE(k.name);
        rubble::Options o = options;
        o.headless = k.headless;
        o.noAudio = true;
        o.input = k.input ? script : "";
        o.record = k.record ? dir + "/record.txt" : "";
        int code = -1;
        rubble::GameSessionPtr session = rubble::StartGame(o, code);
        ASSERT_TRUE(session) << code;
        engine::Clock& clock = rubble::SessionWorld(*session).clock();
        EXPECT_EQ(clock.physicsBudgetSeconds > 0.0, k.budget);
        if (!k.budget) {
            clock.realClock = &SlowClock;
            uint64_t mostSteps = 0;
            for (int i = 0; i < 60; ++i) {
                const uint64_t before = clock.physicsStepCount;
                ASSERT_TRUE(rubble::StepGame(*session));
                mostSteps = std::max(mostSteps, clock.physicsStepCount - before);
            }
            EXPECT_GE(mostSteps, 2u) << "frames that owe several steps";
            EXPECT_EQ(clock.cappedFrames, 0u);
            EXPECT_EQ(clock.droppedTime, 0.0);
            EXPECT_NEAR(static_cast<double>(clock.physicsStepCount) * clock.fixedDeltaTime,
                        clock.time, clock.fixedDeltaTime);
        }
        EXPECT_EQ(rubble::FinishGame(*session), 0);
    }
}

TEST_F(RunGameTest, ABrokenSceneStopsTheStartNamingTheFile) {
    std::ofstream(dir + "/build.json") << R"({"scenes": ["scenes/main.json"]})";
    // The text ends with the outer array and object still open, so it is malformed JSON besides
    // naming an unregistered type.
    std::ofstream(dir + "/scenes/main.json")
        << R"({"objects": [{"components": [{"type": "Nope"}]})";
    options.frames = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(rubble::RunGame(options), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("scenes/main.json"), std::string::npos) << err;
    EXPECT_EQ(g_quitCalls, 0);
}

}  // namespace
