#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

namespace {

struct Health : Component {
    float hp = 10.0f;
    ObjPtr<SceneObject> target;  // copied as is: remapping belongs to the field registry
    int created = 0;
    void Create() override { ++created; }
};

TEST(InstantiateTest, ClonesTheTreeWithComponentsAndPlacement) {
    World world;
    SceneObject& tmpl = world.CreateObject("Crate");
    tmpl.SetTag("Item");
    tmpl.SetLayer(6);
    tmpl.transform().SetLocalPosition({1, 2, 3});
    auto& h = tmpl.AddComponent<Health>();
    h.hp = 42.0f;
    h.target = &tmpl;
    h.created = 0;  // copied into the clone, whose own creation step then counts once
    SceneObject& lid = world.CreateObject("Lid", &tmpl.transform());
    // Deactivated before the component is added, so the creation step does not run on the
    // template's lid; the clone's lid is inactive too, hence its count of 0 below.
    lid.SetActive(false);
    lid.AddComponent<Health>();

    SceneObject& clone = world.Instantiate(tmpl, {5, 0, 0}, QuatIdentity());
    EXPECT_EQ(clone.name(), "Crate(Clone)");
    EXPECT_EQ(clone.tag(), "Item");
    EXPECT_EQ(clone.layer(), 6);
    // The position passed in replaces the template's own (1, 2, 3) instead of adding to it.
    EXPECT_EQ(clone.transform().position(), Vec3(5, 0, 0));
    auto* ch = clone.GetComponent<Health>();
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, &h);
    EXPECT_EQ(ch->hp, 42.0f);
    EXPECT_EQ(ch->created, 1);
    ASSERT_EQ(clone.transform().childCount(), 1);
    SceneObject& clonedLid = clone.transform().GetChild(0)->sceneObject();
    EXPECT_FALSE(clonedLid.activeSelf());
    EXPECT_EQ(clonedLid.GetComponent<Health>()->created, 0);
}

struct Ordered : Component {
    // Declaring this constant is all a type does to set its order; TypeInfoOf picks it up.
    static constexpr int ExecutionOrder = -50;
};

TEST(InstantiateTest, TypeInfoCarriesTheExecutionOrderAndACloneHook) {
    const ComponentTypeInfo& info = TypeInfoOf<Ordered>();
    EXPECT_EQ(info.executionOrder, -50);
    EXPECT_NE(info.clone, nullptr);
}

TEST(RandomTest, SeededRangesStayInBounds) {
    Random::InitState(7);
    float a = Random::Value();
    // Reseeding with the same number restarts the sequence, so the first value repeats exactly.
    Random::InitState(7);
    EXPECT_EQ(Random::Value(), a);
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        int r = Random::Range(3, 6);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 6);
    }
    // The upper bound is exclusive, so an empty or reversed range has no valid pick and yields the
    // first argument.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

}  // namespace
