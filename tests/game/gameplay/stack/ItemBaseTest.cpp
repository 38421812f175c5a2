#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/LogCapture.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

using namespace engine;
using namespace game;
using namespace item_test;

namespace {

struct ItemFixture : ::testing::Test, ItemWorld {
    // The bases are built before the members, so the world from ItemWorld already exists when this
    // initializer uses it.
    SceneObject& consumer = world.CreateObject("Factory");
    ItemStack& intake = consumer.AddComponent<ItemStack>();
    ItemFixture() {
        consumer.transform().SetPosition({4, 0, 0});
        intake.SetContainer(&consumer.transform());
        // No limit, so a test can add several items to the intake without one being refused for
        // lack of room.
        intake.SetUnlimitedCapacity(true);
    }
};

TEST_F(ItemFixture, LoadKeepsTheVariantOfTheSameConfigAndDrawsAnotherForANewOne) {
    ItemConfigRef single = MakeConfig({1.5f}, Color{1, 0, 0, 1});
    ItemConfigRef twoKinds = MakeConfig({2.0f, 3.0f}, Color{0, 1, 0, 1});
    ItemBase& item = NewItem(single);
    EXPECT_EQ(item.Config(), single);
    EXPECT_FLOAT_EQ(item.Height(), 1.5f);
    auto* renderer = item.GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->color(), (Color{1, 0, 0, 1}));

    std::vector<float> heights;
    // Going back to the single-variant config each time makes every load of twoKinds a change of
    // config, and so a new draw. If both variants are equally likely, 20 draws miss one of them
    // about once in 500,000 runs.
    for (int i = 0; i < 20; ++i) {
        item.Load(twoKinds);
        heights.push_back(item.Height());
        item.Load(single);
    }
    EXPECT_NE(std::find(heights.begin(), heights.end(), 2.0f), heights.end());
    EXPECT_NE(std::find(heights.begin(), heights.end(), 3.0f), heights.end());

    item.Load(twoKinds);
    const float drawn = item.Height();
    // Reloading the config the item already has must not draw again, or its height would change
    // while it lies in a stack.
    for (int i = 0; i < 10; ++i) {
        item.Load(twoKinds);
        EXPECT_EQ(item.Height(), drawn);
    }

    LogCapture log;
    // The item keeps both its config and its height, and exactly one line is logged.
    item.Load(MakeConfig({}));  // no variants: nothing changes
    EXPECT_EQ(item.Config(), twoKinds);
    EXPECT_EQ(item.Height(), drawn);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(ItemFixture, ADeliveredItemDisappearsAndIsResetForItsNextUse) {
    ItemBase& item = NewItem(MakeConfig({1.0f}));
    item.ItemAnim()->reachedAnim = Anim::Disappear;
    bool activeWhenRaised = false;
    int raised = 0;
    item.ItemAnim()->OnDisappeared.Subscribe([&] {
        ++raised;
        // Records the state during the callback: listeners run while the object is still active,
        // and it is switched off afterwards.
        activeWhenRaised = item.sceneObject().activeSelf();
    });
    intake.AddItem(&item, false);
    Settle();
    EXPECT_EQ(item.GetComponent<Animator>()->playingTrigger(), ItemAnim::DisappearHash);
    EXPECT_EQ(raised, 0);
    // 30 frames of 0.02 are 0.6 seconds.
    world.RunFrames(30, 0.02f);  // the clip runs out and calls Disappeared
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(activeWhenRaised);
    EXPECT_FALSE(item.sceneObject().activeSelf());
    EXPECT_EQ(item.transform().parent(), &consumer.transform());  // stays where it landed
    EXPECT_EQ(item.transform().localScale(), Vec3(1.0f));
    // Back to Bounce, or the reused item would disappear again at its next landing.
    EXPECT_EQ(item.ItemAnim()->reachedAnim, Anim::Bounce);
}

TEST_F(ItemFixture, WhatPlaysAtTheEndDependsOnHowTheItemArrives) {
    struct Case {
        const char* name;
        Anim anim;
        bool warp;
        int expectedTrigger;
    };
    // A trigger of 0 stands for no animation. The warp case asks for Bounce and still expects 0,
    // because a warped item skips the landing animation.
    const Case cases[] = {
        {"flight, bounce", Anim::Bounce, false, ItemAnim::BounceHash},
        {"flight, none", Anim::None, false, 0},
        {"warp, bounce", Anim::Bounce, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemBase& item = NewItem(MakeConfig({1.0f}), Vec3(-2, 0, 0));
        item.ItemAnim()->reachedAnim = c.anim;
        intake.AddItem(&item, c.warp);
        Settle();
        EXPECT_EQ(item.transform().parent(), &consumer.transform());
        EXPECT_EQ(item.GetComponent<Animator>()->playingTrigger(), c.expectedTrigger);
    }
}

TEST_F(ItemFixture, AnItemAlreadyUnderTheContainerGlidesWithoutReportingALanding) {
    // A receiver that accepts everything and just counts the landings reported to it.
    struct Listener : IItemReceiver {
        Transform* container = nullptr;
        int stacked = 0;
        Vec3 Position() const override { return {}; }
        bool Compatible(const ItemConfigRef&) override { return true; }
        bool Compatible(IItemContainerReadonly&, ItemConfigRef&) override { return true; }
        int CanReceiveAmount(const ItemConfigRef&) override { return UnlimitedAmount; }
        bool CanReceive() const override { return true; }
        bool AddItem(ItemBase*, bool) override { return true; }
        void ItemStacked(ItemBase*) override { ++stacked; }
        Transform* Container() const override { return container; }
    } listener;
    listener.container = &consumer.transform();
    ItemBase& item = NewItem(MakeConfig({1.0f}));
    item.transform().SetParent(&consumer.transform(), false);
    item.SetStack(&listener, Vec3(0, 2, 0), 1.0f, false);
    // Moving() stays false during a local glide; the enabled local mover is the sign that the item
    // is still on its way.
    EXPECT_FALSE(item.Moving());
    EXPECT_TRUE(item.GetComponent<ItemMoverLocal>()->enabled());
    Settle();
    EXPECT_EQ(item.transform().localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(listener.stacked, 0);
    // Within reach of the slot: lands at once, and reports it at once.
    item.transform().SetParent(nullptr, true);
    // The item was left at height 2, so the slot at 2.1 is 0.1 away and no flight is needed.
    item.SetStack(&listener, Vec3(0, 2.1f, 0), 1.0f, false);
    EXPECT_FALSE(item.Moving());
    EXPECT_EQ(listener.stacked, 1);
    EXPECT_EQ(item.transform().parent(), &consumer.transform());
}

TEST_F(ItemFixture, AHiddenItemIsShownAgainWhenNextActive) {
    ItemBase& item = NewItem(MakeConfig({1.0f}));
    // The item is hidden first, then switched off and on, so it is the activation that must make
    // it visible again.
    item.SetVisualEnabled(false);
    item.sceneObject().SetActive(false);
    item.sceneObject().SetActive(true);
    EXPECT_TRUE(item.VisualEnabled());
}

}  // namespace
