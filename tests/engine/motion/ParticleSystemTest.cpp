#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Core.h"
#include "engine/motion/ParticleSystem.h"

using namespace engine;

namespace {

// A burst scaled by a strength: more particles, faster and bigger for a harder knock; nothing
// for none; a wild strength is bounded and an unreadable one plays the burst as it is.
TEST(ParticleSystemTest, AStrengthScalesTheBurstWithinBounds) {
    struct Case {
        float strength;
        size_t count;
        float size;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {1.0f, 20, 0.2f},
        {2.0f, 40, 0.2f * std::sqrt(2.0f)},
        {0.5f, 10, 0.2f * std::sqrt(0.5f)},
        {0.0f, 0, 0.0f},
        {-3.0f, 0, 0.0f},
        {1e9f, 160, 0.2f * std::sqrt(8.0f)},
        {nan, 20, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        World world;
        ParticleSystem& ps = world.CreateObject("Burst").AddComponent<ParticleSystem>();
        ps.burst().speedRandomness = 0.0f;
        ps.Play(c.strength);
        ASSERT_EQ(ps.particles().size(), c.count);
        if (c.count == 0) continue;
        EXPECT_FLOAT_EQ(ps.particles()[0].size, c.size);
        const float strength = std::isfinite(c.strength) ? std::min(c.strength, 8.0f) : 1.0f;
        EXPECT_NEAR(glm::length(ps.particles()[0].velocity), 5.0f * strength, 1e-3f);
    }
}

}  // namespace
