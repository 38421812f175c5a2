// Input scripts as --input reads them: what a line may say, and a long script read as it plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/InputScript.h"
#include "engine/Engine.h"
#include "engine/view/Input.h"

namespace {

class InputScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::testing::TempDir() + "rubble-inputscript-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
};

TEST_F(InputScriptTest, EachLineIsCheckedWithItsPlaceInTheFile) {
    struct Case {
        const char* text;
        const char* problem;  // empty: the script is taken
    };
    const std::string longLine =
        "1 key Up down " + std::string(rubble::InputScript::MaxLineLength, ' ') + "x\n";
    const std::string longComment =
        "1 key Up down # " + std::string(10 * rubble::InputScript::MaxLineLength, 'c') + "\n";
    const Case cases[] = {
        {"", ""},
        {"# nothing but a comment\n\n   \n", ""},
        {"0 key Up down\n1.5 stick 90 120\n2 stick off\n3 tap 540 300\n4 quit", ""},
        {"0.25 pointer down 9001 540.5 230\n0.25 pointer move 9001 1e3 -2.5\n1 pointer up 3 0 0\n",
         ""},
        {longComment.c_str(), ""},
        {"1 key Up down\n0x2 key Up up\n", "script:2: a line starts with its time"},
        {"inf quit\n", "script:1: a line starts with its time"},
        {"-1 quit\n", "script:1: a line starts with its time"},
        {"1 key Up down\n\n0.5 key Up up\n", "script:3: a time before the line above's"},
        {"2\n", "script:1: a time without a command"},
        {"1 key Q down\n", "script:1: key NAME down|up"},
        {"1 stick 0x10\n", "script:1: stick DEGREES"},
        {"1 tap 540\n", "script:1: tap X Y"},
        {"1 pointer press 1 0 0\n", "script:1: pointer down|move|up ID X Y"},
        {"1 pointer down 0x1 0 0\n", "script:1: pointer down|move|up ID X Y"},
        {"1 pointer down 99999999999 0 0\n", "script:1: pointer down|move|up ID X Y"},
        {"1 quit now\n", "script:1: quit takes nothing"},
        {"1 jump\n", "script:1: unknown command 'jump'"},
        {longLine.c_str(), "script:1: a line longer than 1024 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 60));
        rubble::InputScript script;
        std::string problem;
        const bool taken = script.Parse(c.text, "script", &problem);
        EXPECT_EQ(taken, *c.problem == '\0') << problem;
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

// A long script is read as it plays: the reader holds one block of the file and one line, not
// the file, however long it is.
TEST_F(InputScriptTest, ALongScriptPlaysWithBoundedMemory) {
    const std::string path = dir + "/long.txt";
    constexpr int Lines = 250000;
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("# a long play\n", f);
        for (int i = 0; i < Lines; ++i)
            std::fprintf(f, "%.4f key Up %s  # line %d\n", i * 0.0004, i % 2 ? "up" : "down", i);
        std::fclose(f);
    }
    const auto size = std::filesystem::file_size(path);
    constexpr size_t Bound =
        rubble::InputScript::ReadBlock + 2 * rubble::InputScript::MaxLineLength + 256;
    ASSERT_GT(size, 50 * Bound) << "the script is much longer than the reader may hold";

    rubble::InputScript script;
    std::string problem;
    ASSERT_TRUE(script.Load(path, &problem)) << problem;
    EXPECT_LE(script.peakBufferedBytes(), Bound) << "checking the file read it whole";

    engine::World world;
    engine::InstallEngineSystems(world);
    int frames = 0, held = 0;
    while (!script.done() && frames < 10000) {
        script.Play(world, {});
        world.Step(1.0f / 60.0f);
        held += engine::Input::Of(world).GetKey(engine::Key::Up);
        ++frames;
    }
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.problem().empty()) << script.problem();
    EXPECT_EQ(frames, static_cast<int>(Lines * 0.0004 * 60) + 1);
    EXPECT_FALSE(engine::Input::Of(world).GetKey(engine::Key::Up)) << "the last line let Up go";
    EXPECT_GT(held, 0);
    EXPECT_LE(script.peakBufferedBytes(), Bound) << "playing it read it whole";
}

}  // namespace
