/*
 * Checks a stack as a whole: where items lie, which events it raises and in what order, and how it
 * copes with pops, flights, limits and clearing. The fixture builds a stack with a separate
 * container and logs its events as short strings, while a counter receives the landings. Items are
 * either warped straight into their slots or flown there, and a flown item must be stepped or
 * settled before its slot can be read. Popping shifts every item above the gap, including one
 * still in flight.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/gameplay/stack/ItemTestSupport.h"

using namespace engine;
using namespace game;
using namespace item_test;

namespace {

struct StackFixture : ::testing::Test, ItemWorld {
    // Members are built in the order declared, so each object has to stand before the components
    // and children that use it.
    SceneObject& stackObject = world.CreateObject("Cargo");
    SceneObject& containerObject = world.CreateObject("Container", &stackObject.transform());
    ItemStack& stack = stackObject.AddComponent<ItemStack>();
    LandingCounter& counter = LandingCounter::AddTo(stackObject);
    ItemConfigRef small = MakeConfig({1.0f});
    ItemConfigRef tall = MakeConfig({2.0f});
    std::vector<std::string> events;

    StackFixture() {
        stackObject.transform().SetPosition({5, 0, 5});
        // Raised by 0.5 so that positions in the container differ from positions in the stack
        // object.
        containerObject.transform().SetLocalPosition({0, 0.5f, 0});
        stack.SetContainer(&containerObject.transform());
        stack.SetCapacity(10);
        stack.AddItemStackedCall(counter.Binding());

        // Types log as "type+S" or "type-T" and items as "item+S" or "item-T", so one list shows
        // the order across all three events.
        stack.OnItemTypeChanged.Subscribe([this](const ItemConfigRef& c, bool added) {
            events.push_back(std::string(added ? "type+" : "type-") + Name(c));
        });
        stack.OnChangedDetailed.Subscribe([this](ItemBase* item, bool added) {
            events.push_back(std::string(added ? "item+" : "item-") + Name(item->Config()));
        });
        stack.OnChanged.Subscribe([this] { events.push_back("changed"); });
    }
    // Any config other than `small` is logged as T, so a test with a third config could not tell
    // it from `tall`.
    std::string Name(const ItemConfigRef& c) const { return c == small ? "S" : "T"; }
    float SlotOf(const ItemBase& item) { return item.transform().localPosition().y; }
};

TEST_F(StackFixture, ItemsOfHeightsOneTwoOneAreLaidOutWithTheGapBelowEach) {
    ItemBase& a = NewItem(small);
    ItemBase& b = NewItem(tall);
    ItemBase& c = NewItem(small);
    for (ItemBase* item : {&a, &b, &c})
        ASSERT_TRUE(stack.AddItem(item, true));
    // Each slot is the height so far plus a gap of 0.05. The first item ends at 1.05, so the
    // second starts at 1.1; that one ends at 3.1, so the third starts at 3.15 and ends at 4.15.
    EXPECT_NEAR(SlotOf(a), 0.05f, 1e-5);
    EXPECT_NEAR(SlotOf(b), 1.1f, 1e-5);
    EXPECT_NEAR(SlotOf(c), 3.15f, 1e-5);
    EXPECT_NEAR(stack.CurrentHeight().y, 4.15f, 1e-5);
    for (ItemBase* item : {&a, &b, &c}) {
        EXPECT_EQ(item->transform().parent(), &containerObject.transform());
        EXPECT_EQ(item->transform().localRotation(), QuatIdentity());
        EXPECT_FALSE(item->Moving());
    }
    EXPECT_NEAR(stack.TopmostPoint().y, 4.15f, 1e-5);  // the stack's own frame, not the container's
    EXPECT_EQ(stack.GetItemCount(small), 2);
    EXPECT_EQ(stack.GetItemCount(tall), 1);
    // Each config is listed once, in the order it first came in, although two items share `small`.
    EXPECT_EQ(stack.Items(), (std::vector<ItemConfigRef>{small, tall}));
    world.RunFrames(5, 0.02f);
    EXPECT_EQ(counter.landings, 0);  // warped items never report a landing
}

TEST_F(StackFixture, EventsComeInOrderOnAddingAndPopping) {
    ItemBase& first = NewItem(small);
    ItemBase& second = NewItem(small);
    ItemBase& other = NewItem(tall);
    stack.AddItem(&first, true);
    stack.AddItem(&second, true);
    stack.AddItem(&other, true);
    // The second small item brings no "type+S", because its type is already in the stack. In each
    // group the type comes first and the plain "changed" last.
    EXPECT_EQ(events, (std::vector<std::string>{"type+S", "item+S", "changed", "item+S", "changed",
                                                "type+T", "item+T", "changed"}));
    events.clear();
    ItemBase* popped = nullptr;
    ASSERT_TRUE(stack.TryPopItem(popped));
    EXPECT_EQ(popped, &other);
    EXPECT_EQ(events, (std::vector<std::string>{"type-T", "item-T", "changed"}));
    events.clear();
    // Popping by config takes the topmost item of that config, here `second`. No "type-S" follows,
    // since `first` is still in the stack.
    ASSERT_TRUE(stack.TryPopItem(small, popped));
    EXPECT_EQ(popped, &second);
    EXPECT_EQ(events, (std::vector<std::string>{"item-S", "changed"}));
    EXPECT_EQ(popped->transform().parent(), nullptr);

    stack.SetEnabled(false);  // popping by config needs an enabled stack; popping the top does not
    EXPECT_FALSE(stack.TryPopItem(small, popped));
    // A refused pop also clears the out parameter, so the item from the previous pop is not left
    // in it.
    EXPECT_EQ(popped, nullptr);
    EXPECT_TRUE(stack.TryPopItem(popped));
    EXPECT_EQ(popped, &first);
    // The stack is empty by now, and popping it simply returns false.
    EXPECT_FALSE(stack.TryPopItem(popped));
}

TEST_F(StackFixture, PoppingFromTheMiddleGlidesTheItemsAboveIntoTheGap) {
    ItemBase& a = NewItem(small);
    ItemBase& b = NewItem(tall);
    ItemBase& c = NewItem(small);
    ItemBase& d = NewItem(small);
    for (ItemBase* item : {&a, &b, &c, &d})
        stack.AddItem(item, true);
    ItemBase* popped = nullptr;
    ASSERT_TRUE(stack.TryPopItem(tall, popped));
    EXPECT_EQ(popped, &b);
    // Four heights of 5 and four gaps of 0.2 make 5.2; the tall item takes its 2 and its gap of
    // 0.05 with it.
    EXPECT_NEAR(stack.CurrentHeight().y, 5.2f - 2.05f, 1e-5);

    // The items above do not jump: their local glides carry them down.
    EXPECT_NEAR(SlotOf(c), 3.15f, 1e-5);
    ASSERT_NE(c.GetComponent<ItemMoverLocal>(), nullptr);
    EXPECT_TRUE(c.GetComponent<ItemMoverLocal>()->enabled());
    EXPECT_TRUE(d.GetComponent<ItemMoverLocal>()->enabled());
    // The item below the gap keeps its slot, so its local mover stays off.
    EXPECT_FALSE(a.GetComponent<ItemMoverLocal>()->enabled());
    world.RunFrames(1, 0.02f);
    EXPECT_LT(SlotOf(c), 3.15f);
    EXPECT_GT(SlotOf(c), 1.1f);
    Settle();
    EXPECT_NEAR(SlotOf(a), 0.05f, 1e-5);
    EXPECT_NEAR(SlotOf(c), 1.1f, 1e-5);
    // Its slot goes from 4.2 down by the same 2.05 to 2.15.
    EXPECT_NEAR(SlotOf(d), 2.15f, 1e-5);
}

TEST_F(StackFixture, AFlightLandsInTheSlotReportsOnceAndBounces) {
    ItemBase& item = NewItem(small, Vec3(0, 0, 0));
    ASSERT_TRUE(stack.AddItem(&item, false));
    // The first of ten flies at 1 + 0.075 x (1 - 1/10).
    EXPECT_FLOAT_EQ(item.GetComponent<ItemMoverTransform>()->SpeedMultiplier, 1.0675f);
    EXPECT_TRUE(item.Moving());
    // In flight the item has no parent; it joins the container when it lands.
    EXPECT_EQ(item.transform().parent(), nullptr);
    int steps = 0;
    // The limit of 200 ends the loop if the item never lands, and the check after it then fails.
    while (item.Moving() && steps < 200) {
        world.RunFrames(1, 0.02f);
        ++steps;
    }
    EXPECT_FALSE(item.Moving());
    EXPECT_EQ(counter.landings, 1);
    EXPECT_EQ(item.transform().parent(), &containerObject.transform());
    EXPECT_NEAR(glm::length(item.transform().localPosition() - Vec3(0, 0.05f, 0)), 0.0f, 1e-5);
    EXPECT_EQ(item.transform().localRotation(), QuatIdentity());
    auto* animator = item.GetComponent<Animator>();
    EXPECT_EQ(animator->playingTrigger(), ItemAnim::BounceHash);
    world.RunFrames(30, 0.02f);
    EXPECT_EQ(counter.landings, 1);
    EXPECT_NEAR(item.transform().localScale().y, 1.0f, 1e-5);  // the bounce ends where it began
}

TEST_F(StackFixture, AFlightRetargetedByAPopLandsInTheNewSlot) {
    ItemBase& bottom = NewItem(small);
    stack.AddItem(&bottom, true);
    ItemBase& flying = NewItem(tall, Vec3(-3, 0, 0));
    // The slot is above the bottom item: 0.05 + 1 + 0.05 = 1.1.
    stack.AddItem(&flying, false);  // slot 1.1
    world.RunFrames(5, 0.02f);
    ASSERT_TRUE(flying.Moving());
    ItemBase* popped = nullptr;
    ASSERT_TRUE(stack.TryPopItem(small, popped));  // the bottom one leaves: re-aimed to 0.05
    EXPECT_EQ(popped, &bottom);
    EXPECT_TRUE(flying.Moving());
    Settle();
    EXPECT_EQ(flying.transform().parent(), &containerObject.transform());
    EXPECT_NEAR(SlotOf(flying), 0.05f, 1e-5);
    // The bottom item was warped and the re-aim reports nothing, so the single landing is that of
    // the flying item.
    EXPECT_EQ(counter.landings, 1);
}

TEST_F(StackFixture, AnItemSentBackToTheSlotItLeftFliesThereAgain) {
    ItemBase& item = NewItem(small, Vec3(2, 0, 0));
    stack.AddItem(&item, false);
    Settle();
    ItemBase* popped = nullptr;
    ASSERT_TRUE(stack.TryPopItem(popped));
    popped->transform().SetPosition({-2, 0, 0});
    // The mover's last target was this very slot. A repeated target changes nothing during a
    // flight, but after a landing it has to start a new one.
    ASSERT_TRUE(stack.AddItem(popped, false));  // the same slot under the same container
    EXPECT_TRUE(item.Moving());
    Settle();
    EXPECT_EQ(item.transform().parent(), &containerObject.transform());
    // One landing for each of the two flights.
    EXPECT_EQ(counter.landings, 2);
}

TEST_F(StackFixture, CapacityAndFilterChecks) {
    ItemBase& item = NewItem(small);
    stack.SetCapacity(0);
    EXPECT_FALSE(stack.CanReceive());
    EXPECT_EQ(stack.CanReceiveAmount(small), 0);
    EXPECT_FALSE(stack.AddItem(&item, true));
    // A refused add leaves the item as it was, so the caller can still send it elsewhere.
    EXPECT_EQ(item.transform().parent(), nullptr);  // untouched

    stack.SetUnlimitedCapacity(true);
    // The largest int stands for no limit, and the amount left is still that number less the items
    // held: one item leaves 2147483646.
    EXPECT_EQ(stack.Capacity(), 2147483647);
    stack.AddItem(&item, true);
    EXPECT_EQ(stack.CanReceiveAmount(small), 2147483646);

    ItemStack& other = world.CreateObject("Other").AddComponent<ItemStack>();
    other.SetCapacity(3);
    ItemConfigRef which;
    // Asks whether `other` could take something from `stack`, and names the config it would take.
    EXPECT_TRUE(other.Compatible(stack, which));
    EXPECT_EQ(which, small);
    other.SetCapacity(0);
    EXPECT_FALSE(other.Compatible(stack, which));
    // With no room there is no match, and the config found by the call before is cleared.
    EXPECT_EQ(which, nullptr);
    EXPECT_FALSE(stack.GetIrrelevantItem(which));
}

TEST_F(StackFixture, ClearDeactivatesEveryItemAndDisablingHidesThem) {
    std::vector<ItemBase*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(&NewItem(small));
        stack.AddItem(items.back(), true);
    }
    std::vector<bool> shown;
    stack.OnVisualChanged.Subscribe([&](bool v) { shown.push_back(v); });
    stack.SetEnabled(false);
    EXPECT_FALSE(items[0]->VisualEnabled());
    // Disabling a stack that is already disabled raises no second OnVisualChanged.
    stack.SetEnabled(false);
    EXPECT_EQ(shown, (std::vector<bool>{false}));

    events.clear();
    // The stack is still disabled here, and clearing works all the same.
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_NEAR(stack.CurrentHeight().y, 0.0f, 1e-5);
    // One "changed" for each of the three items, so a listener hears of every removal and not just
    // of the final empty stack.
    EXPECT_EQ(std::count(events.begin(), events.end(), "changed"), 3);
    for (ItemBase* item : items) {
        EXPECT_FALSE(item->sceneObject().activeSelf());
        EXPECT_EQ(item->transform().parent(), nullptr);
        EXPECT_TRUE(item->VisualEnabled());  // shown again for its next use
    }
}

}  // namespace
