#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/motion/Tween.h"
#include "engine/view/UI.h"
#include "game/ui/ProgressBarStar.h"

namespace {

constexpr float Frame = 1.0f / 60.0f;

class ProgressBarStarTest : public ::testing::Test {
protected:
    ProgressBarStarTest() {
        engine::TweenManager::Of(world);
        star = &world.CreateObject("Star");
        star->AddComponent<engine::Image>();
        star->AddComponent<game::ProgressBarStar>();
        star->SetActive(false);
    }
    void Run(float seconds) { world.RunFrames(static_cast<int>(seconds / Frame + 0.5f), Frame); }
    float scale() const { return star->transform().localScale().x; }

    engine::World world;
    engine::SceneObject* star = nullptr;
};

// Switched on, the star overshoots to 1.5 in 0.5 s and settles at 1 in 0.2 s more.
TEST_F(ProgressBarStarTest, PopsInWithAnOvershoot) {
    star->SetActive(true);
    Run(0.5f);
    EXPECT_FLOAT_EQ(scale(), 1.5f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

// Only a change from off to on pops the star: switching on a star already on (another
// progress animation reaching the same threshold) does not start it again.
TEST_F(ProgressBarStarTest, SwitchingOnAnActiveStarDoesNotReplay) {
    star->SetActive(true);
    Run(0.6f);  // settling from 1.5 towards 1
    star->SetActive(true);
    Run(0.15f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

// Switched off it is at nothing at once, and stays so even when switched off mid-pop; the next
// switch-on pops it from nothing again.
TEST_F(ProgressBarStarTest, SwitchedOffItIsResetAndStaysReset) {
    star->SetActive(true);
    Run(0.2f);
    star->SetActive(false);
    EXPECT_FLOAT_EQ(scale(), 0.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(scale(), 0.0f) << "the interrupted pop-in does not grow the hidden star";

    star->SetActive(true);
    Run(Frame);
    EXPECT_GT(scale(), 0.0f);
    EXPECT_LT(scale(), 0.2f);
    Run(0.7f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

}  // namespace
