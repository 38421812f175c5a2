/*
 * Tests clips played by trigger and bursts of particles, with frames of 1/60 s. For the animator,
 * a trigger starts the clip stored under its name, the clip drives the object's transform, and an
 * event on the clip calls an operation by name on the object's component. That operation has to be
 * registered first, which SetUp does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/motion/Animator.h"
#include "engine/motion/ParticleSystem.h"

using namespace engine;

namespace {

class Item : public Component {
public:
    std::vector<std::string> calls;
    void Disappeared() {
        calls.push_back("Disappeared");
        // Switches off its own object while the clip's event is being delivered, so the animator
        // has to cope with that.
        sceneObject().SetActive(false);
    }
};

// Half a second long: the scale swells to 1.2 at 0.25 s and shrinks to 0 at 0.5 s while y rises to
// 2. The event sits on the last key.
std::shared_ptr<AnimationClip> ShrinkClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->scale() = {{0.0f, Vec3(1.0f)}, {0.25f, Vec3(1.2f)}, {0.5f, Vec3(0.0f)}};
    clip->position() = {{0.0f, Vec3(0.0f)}, {0.5f, Vec3(0.0f, 2.0f, 0.0f)}};
    clip->events() = {{0.5f, "Disappeared"}};
    return clip;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<Item>("Item").Operation("Disappeared",
                                                                       &Item::Disappeared);
    }
    World world;
    SceneObject& object = world.CreateObject("item");
    Item& item = object.AddComponent<Item>();
    Animator& animator = object.AddComponent<Animator>();
};

TEST_F(AnimatorTest, TriggerPlaysItsClipAndTheEndEventCallsTheOperation) {
    animator.SetClip("Disappear", ShrinkClip());
    static const int DisappearHash = Animator::StringToHash("Disappear");

    world.RunFrames(3);
    EXPECT_EQ(object.transform().localScale(), Vec3(1.0f));  // nothing plays before the trigger

    animator.SetTrigger(DisappearHash);
    world.RunFrames(15);  // 0.25 s
    EXPECT_NEAR(object.transform().localScale().x, 1.2f, 1e-4f);
    // Halfway between the keys at 0 and 2.
    EXPECT_NEAR(object.transform().localPosition().y, 1.0f, 1e-4f);
    EXPECT_TRUE(item.calls.empty());

    world.RunFrames(15);
    EXPECT_EQ(object.transform().localScale(), Vec3(0.0f));
    EXPECT_EQ(item.calls, (std::vector<std::string>{"Disappeared"}));
    EXPECT_FALSE(object.activeSelf());
    EXPECT_FALSE(animator.isPlaying());
}

TEST_F(AnimatorTest, TriggerWithoutAClipDoesNothing) {
    // A known name with no clip and an unknown name must both be ignored.
    animator.SetClip("Bounce", nullptr);
    animator.SetTrigger("Bounce");
    animator.SetTrigger("Unknown");
    world.RunFrames(30);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(object.transform().localScale(), Vec3(1.0f));
    EXPECT_TRUE(item.calls.empty());
}

TEST(ParticleSystemTest, PlayEmitsTheBurstWhichFallsAndExpires) {
    World world;
    SceneObject& o = world.CreateObject("fx");
    o.transform().SetPosition(Vec3(0.0f, 5.0f, 0.0f));
    auto& fx = o.AddComponent<ParticleSystem>();
    fx.burst().count = 12;
    fx.burst().lifetime = 0.5f;
    // Without launch speed, gravity alone moves the particles.
    fx.burst().speed = 0.0f;
    fx.Play();
    ASSERT_EQ(fx.particles().size(), 12u);
    world.RunFrames(15);
    for (const Particle& p : fx.particles())
        EXPECT_LT(p.position.y, 5.0f);  // gravity pulls them down
    // 31 frames in all, about 0.517 s, just past the lifetime of 0.5 s.
    world.RunFrames(16);
    EXPECT_FALSE(fx.isPlaying());
}

}  // namespace
