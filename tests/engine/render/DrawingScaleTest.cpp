// The drawing's ladder driven by frame times alone (a clock in milliseconds), as a browser's
// frames would drive it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/DrawingScale.h"

using namespace engine;

namespace {

constexpr double At60 = 1000.0 / 60.0;

// Frames whose length the given function picks from the current step; returns the moves made.
int Frames(DrawingScale& scale, double& clock, int frames,
           const std::function<double(int)>& interval) {
    int moves = 0;
    for (int i = 0; i < frames; ++i) {
        clock += interval(scale.stepIndex());
        if (scale.OnFrame(clock)) ++moves;
    }
    return moves;
}
int Frames(DrawingScale& scale, double& clock, int frames, double interval) {
    return Frames(scale, clock, frames, [interval](int) { return interval; });
}

}  // namespace

TEST(DrawingScaleTest, StepsDownByHowFarFramesFallBehindAndStopsAtTheLastStep) {
    const int last = static_cast<int>(DrawingScale::Ladder.size()) - 1;
    struct Case {
        double interval;
        int windows;
        int step;
    };
    for (const Case c :
         {Case{At60, 40, 0}, Case{1000.0 / 57.0, 40, 0}, Case{1000.0 / 50.0, 1, 1},
          Case{1000.0 / 50.0, 3, 3}, Case{1000.0 / 30.0, 1, 2}, Case{1000.0 / 50.0, 40, last}}) {
        SCOPED_TRACE(c.interval);
        DrawingScale scale;
        double clock = 1000.0;
        scale.OnFrame(clock);
        Frames(scale, clock, c.windows * DrawingScale::WindowFrames, c.interval);
        EXPECT_EQ(scale.stepIndex(), c.step);
    }
}

TEST(DrawingScaleTest, EachStepDrawsNoMoreThanTheOneAbove) {
    for (size_t i = 1; i < DrawingScale::Ladder.size(); ++i) {
        const auto& a = DrawingScale::Ladder[i - 1];
        const auto& b = DrawingScale::Ladder[i];
        EXPECT_LT(b.density * b.density * b.world * b.world,
                  a.density * a.density * a.world * a.world)
            << "step " << i;
        EXPECT_GE(b.world, 0.25f);
        EXPECT_GE(b.density, 0.5f);
    }
}

// A hidden page's pause or a scene's loading hitch is no verdict on the drawing.
TEST(DrawingScaleTest, AGapInTheFramesIsNotASlowWindow) {
    DrawingScale scale;
    double clock = 1000.0;
    scale.OnFrame(clock);
    for (int round = 0; round < 10; ++round) {
        Frames(scale, clock, DrawingScale::WindowFrames - 2, At60);
        clock += 2000.0;
        scale.OnFrame(clock);
    }
    EXPECT_EQ(scale.stepIndex(), 0);
}

TEST(DrawingScaleTest, ClimbsBackOnlyOnceTheTooSlowStepHasRested) {
    DrawingScale scale;
    double clock = 1000.0;
    scale.OnFrame(clock);
    Frames(scale, clock, 2 * DrawingScale::WindowFrames, 1000.0 / 50.0);
    ASSERT_EQ(scale.stepIndex(), 2);
    // Keeping up at once does not send it back to the step that just failed...
    EXPECT_EQ(Frames(scale, clock, 19 * DrawingScale::WindowFrames, At60), 0);
    EXPECT_EQ(scale.stepIndex(), 2);
    // ...ten seconds later it tries one step up, and in the end the top again.
    Frames(scale, clock, DrawingScale::WindowFrames, At60);
    EXPECT_EQ(scale.stepIndex(), 1);
    Frames(scale, clock, 40 * DrawingScale::WindowFrames, At60);
    EXPECT_EQ(scale.stepIndex(), 0);
}

// A device that keeps up one step below the top: a minute of play spends nearly all of it there,
// trying the top again only now and then.
TEST(DrawingScaleTest, SettlesBelowAStepThatIsTooSlowInsteadOfSwinging) {
    DrawingScale scale;
    double clock = 1000.0;
    scale.OnFrame(clock);
    int atTop = 0;
    int moves = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        moves += Frames(scale, clock, 1, [](int step) { return step == 0 ? 1000.0 / 45.0 : At60; });
        if (scale.stepIndex() == 0) ++atTop;
    }
    EXPECT_LE(scale.stepIndex(), 1);
    EXPECT_LE(moves, 13);
    EXPECT_LT(atTop, 60 * 60 / 8);
}
