#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/LogCapture.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

TEST(LogTest, TheSwitchSilencesTheLogButNeverAProblem) {
    LogCapture log;
    Log::Warning("shown {}", 1);
    Log::SetEnabled(false);
    Log::Info("hidden");
    Log::Warning("hidden {}", 2);
    Log::Error("hidden");
    Log::Problem("save file '{}' cannot be used", "save.db");
    EXPECT_EQ(log.Lines(),
              (Lines{"[warning] shown 1", "[error] save file 'save.db' cannot be used"}));
}

// Per-frame problems: each distinct line once, however many frames repeat it.
TEST(LogTest, AProblemOnceIsWrittenTheFirstTimeItsLineComesUp) {
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        Log::ProblemOnce("no point {} on '{}'", 4, "Rope");
        Log::ProblemOnce("no point {} on '{}'", 4, "Chain");
    }
    EXPECT_EQ(log.Lines(),
              (Lines{"[error] no point 4 on 'Rope'", "[error] no point 4 on 'Chain'"}));
}

}  // namespace
