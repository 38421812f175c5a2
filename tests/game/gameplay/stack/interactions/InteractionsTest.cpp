#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/StackTypes.h"
#include "game/gameplay/stack/interactions/FreeSources.h"
#include "game/gameplay/stack/interactions/ItemDestructor.h"
#include "game/gameplay/stack/interactions/ItemForwarders.h"
#include "game/gameplay/stack/interactions/ItemGenerator.h"
#include "game/gameplay/stack/interactions/Tray.h"
#include "game/utils/Waiters.h"
#include "tests/LogCapture.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

using namespace engine;
using namespace game;
using namespace item_test;

namespace {

struct InteractionsFixture : ::testing::Test, ItemWorld {
    // The two configs are separate objects, and tests compare the references to tell which kind of
    // item they were given. The heights, 1.0 and 0.5, only make the variants differ.
    ItemConfigRef blob = MakeConfig({1.0f});
    ItemConfigRef stone = MakeConfig({0.5f});

    InteractionsFixture() { RegisterStackTypes(ComponentRegistry::Instance()); }

    // The stack's own object doubles as its container, so an item the stack takes in becomes a
    // child of that object.
    ItemStack& AddStack(const std::string& name, int capacity, Transform* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        ItemStack& stack = o.AddComponent<ItemStack>();
        stack.SetContainer(&o.transform());
        stack.SetCapacity(capacity);
        return stack;
    }
    // Items of `config` placed on the stack at once.
    void Fill(ItemStack& stack, int count, const ItemConfigRef& config) {
        // ASSERT_TRUE returns from Fill alone: a refused item stops the filling, but the calling
        // test goes on. Passing true places each item without a flight, so the counts are right
        // before any frame runs.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(stack.AddItem(&NewItem(config), true));
    }
    // Which of the stacks an item landed in, as a letter per addition.
    static std::string Letter(const ItemBase& item, const ItemStack& a, const ItemStack& b) {
        // The item itself names its owner, so this also works when a forwarder did the adding. A
        // null or foreign receiver gives "?", which can never match an expected string of A and B.
        IItemReceiver* r = item.Receiver();
        return r == &a ? "A" : r == &b ? "B" : "?";
    }
};

// Both sequences describe the same five additions: expected holds the stack each item landed in,
// currents the value of Current() straight after it.
struct RotationCase {
    const char* name;
    int capacityA;
    std::string expected;  // the stack each of five additions lands in
    std::vector<int> currents;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RotationCase. Failure messages then show the case name instead of raw bytes.
void PrintTo(const RotationCase& c, std::ostream* os) {
    *os << c.name;
}

struct ReceiversRotation : InteractionsFixture, ::testing::WithParamInterface<RotationCase> {};

// With room in both, the index runs from -1 to 0, 1 and back to 0, giving A, B, A. With A at
// capacity 0, the try at 0 is refused and B at 1 takes the item; the next try starts at 0 again,
// so Current stays 1 after each addition. B's capacity of 10 never limits the five additions.
TEST_P(ReceiversRotation, AdditionsGoToTheMembersInTurn) {
    const RotationCase& c = GetParam();
    ItemStack& a = AddStack("A", c.capacityA);
    ItemStack& b = AddStack("B", 10);
    auto& receivers = world.CreateObject("Cargo").AddComponent<ItemForwarderReceivers>();
    receivers.SetReceivers({Ref<IItemReceiver>(&a), Ref<IItemReceiver>(&b)});
    // Before the first addition the index sits one short of member 0, which is why the first try
    // goes to A.
    EXPECT_EQ(receivers.Current(), -1);

    std::string landed;
    std::vector<int> currents;
    for (int i = 0; i < 5; ++i) {
        ItemBase& item = NewItem(blob);
        ASSERT_TRUE(receivers.AddItem(&item, true));
        landed += Letter(item, a, b);
        currents.push_back(receivers.Current());
    }
    EXPECT_EQ(landed, c.expected);
    EXPECT_EQ(currents, c.currents);
}

// The lambda turns each case name into a test name suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Members, ReceiversRotation,
    ::testing::Values(RotationCase{"BothWithRoom", 10, "ABABA", {0, 1, 0, 1, 0}},
                      // Every addition still tries A first and moves past it.
                      RotationCase{"FirstFull", 0, "BBBBB", {1, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InteractionsFixture, ReceiversRefuseWhenEveryMemberRefusesAndAddUpTheirAmounts) {
    ItemStack& a = AddStack("A", 2);
    ItemStack& b = AddStack("B", 3);
    Fill(b, 1, blob);
    auto& receivers = world.CreateObject("Cargo").AddComponent<ItemForwarderReceivers>();
    receivers.SetReceivers({Ref<IItemReceiver>(&a), Ref<IItemReceiver>(&b)});
    // A has 2 places free and B has 3 - 1 = 2, so the sum is 4. It counts free room, not capacity.
    EXPECT_EQ(receivers.CanReceiveAmount(blob), 2 + 2);
    EXPECT_TRUE(receivers.CanReceive());

    // The receivers are not told about the new capacities; they have to ask their members afresh.
    // A now holds 0 of 0 and B 1 of 1, so both refuse.
    a.SetCapacity(0);
    b.SetCapacity(1);
    ItemBase& item = NewItem(blob);
    EXPECT_FALSE(receivers.CanReceive());
    EXPECT_EQ(receivers.CanReceiveAmount(blob), 0);
    EXPECT_FALSE(receivers.AddItem(&item, true));
    EXPECT_EQ(item.Receiver(), nullptr) << "a refused item is left alone";

    // A member without a limit keeps the sum at the limit instead of wrapping round.
    auto& sink = world.CreateObject("Sink").AddComponent<ItemDestructor>();
    // B has 5 - 1 = 4 places free, so a plain int sum with the sink's INT_MAX would overflow by 4.
    b.SetCapacity(5);
    receivers.SetReceivers({Ref<IItemReceiver>(&b), Ref<IItemReceiver>(&sink)});
    EXPECT_EQ(receivers.CanReceiveAmount(blob), INT_MAX);
}

TEST_F(InteractionsFixture, TheSingleForwarderHandsEverythingToItsTarget) {
    ItemStack& target = AddStack("Target", 1);
    auto& forwarder = world.CreateObject("Forwarder").AddComponent<ItemForwarderReceiver>();
    // The same item is offered twice: the refusal without a target must leave it fit to be added
    // once the target is set.
    ItemBase& first = NewItem(blob);
    EXPECT_FALSE(forwarder.AddItem(&first, true)) << "no target: nothing is taken";
    EXPECT_FALSE(forwarder.CanReceive());

    forwarder.SetTarget(Ref<IItemReceiver>(&target));
    EXPECT_TRUE(forwarder.CanReceive());
    EXPECT_EQ(forwarder.CanReceiveAmount(blob), 1);
    ASSERT_TRUE(forwarder.AddItem(&first, true));
    EXPECT_EQ(first.Receiver(), &target) << "the target owns the item";
    EXPECT_EQ(first.transform().parent(), target.Container());
    EXPECT_FALSE(forwarder.AddItem(&NewItem(blob), true)) << "the target is full";
}

// A holds two items and B one, so taking turns gives A, B, A and leaves both empty. The event
// counter must rise once for each successful pop and stay at 3 after the failed one.
TEST_F(InteractionsFixture, TheStackForwarderPopsFromTheStacksInTurn) {
    ItemStack& a = AddStack("A", 5);
    ItemStack& b = AddStack("B", 5);
    Fill(a, 2, blob);
    Fill(b, 1, blob);
    SceneObject& hub = world.CreateObject("Hub");
    auto& source = hub.AddComponent<ItemForwarderItemStack>();
    source.SetStacks({Ref<IItemStack>(&a), Ref<IItemStack>(&b)});
    int forwarded = 0;
    source.OnForwarderedEvent.Subscribe([&] { ++forwarded; });
    EXPECT_EQ(source.Stack(), (std::vector<IItemStack*>{&a, &b}));

    std::string from;
    for (int i = 0; i < 3; ++i) {
        // Only A's count is watched: a successful pop that leaves it unchanged must have come from
        // B.
        const int countA = a.Count();
        ItemBase* item = nullptr;
        ASSERT_TRUE(source.TryPopItem(item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->transform().parent(), nullptr) << "popped items are detached";
        from += a.Count() < countA ? "A" : "B";
    }
    EXPECT_EQ(from, "ABA");
    EXPECT_EQ(forwarded, 3);
    EXPECT_TRUE(source.Empty());

    // The pointer starts at a live item, so finding null afterwards proves that a failed pop
    // clears its output argument.
    ItemBase* item = &NewItem(blob);
    EXPECT_FALSE(source.TryPopItem(item));
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(forwarded, 3);
}

// The search for a stone passes over A at index 0, which holds just a blob, and stops at B, so
// Current becomes 1. The second search finds no stone and must clear the pointer left from the
// first, while A's blob keeps the source from being empty.
TEST_F(InteractionsFixture, ThePopByConfigSkipsStacksWithoutIt) {
    ItemStack& a = AddStack("A", 5);
    ItemStack& b = AddStack("B", 5);
    Fill(a, 1, blob);
    Fill(b, 1, stone);
    auto& source = world.CreateObject("Hub").AddComponent<ItemForwarderItemStack>();
    source.SetStacks({Ref<IItemStack>(&a), Ref<IItemStack>(&b)});
    ItemBase* item = nullptr;
    ASSERT_TRUE(source.TryPopItem(stone, item));
    EXPECT_EQ(item->Config(), stone);
    EXPECT_EQ(source.Current(), 1);
    EXPECT_FALSE(source.TryPopItem(stone, item));
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(source.Empty()) << "A still holds a blob";
}

// The two forwarders share one object, and a pop from one moves the index of the other back. Two
// additions take the receivers from -1 to 0 and 1; the pops take them to 0 and then, wrapping
// below zero, to 2, the last of three members.
TEST_F(InteractionsFixture, APopThroughTheStackForwarderStepsTheReceiversBack) {
    ItemStack& a = AddStack("A", 5);
    ItemStack& b = AddStack("B", 5);
    ItemStack& c = AddStack("C", 5);
    SceneObject& hub = world.CreateObject("Hub");
    auto& source = hub.AddComponent<ItemForwarderItemStack>();
    auto& receivers = hub.AddComponent<ItemForwarderReceivers>();
    // Both lists name the same stacks in the same order, so an index means the same stack on
    // either side.
    source.SetStacks({Ref<IItemStack>(&a), Ref<IItemStack>(&b), Ref<IItemStack>(&c)});
    receivers.SetReceivers(
        {Ref<IItemReceiver>(&a), Ref<IItemReceiver>(&b), Ref<IItemReceiver>(&c)});
    world.RunFrames(1);  // creation steps: the receivers subscribe to the source

    ASSERT_TRUE(receivers.AddItem(&NewItem(blob), true));  // into A: current 0
    ASSERT_TRUE(receivers.AddItem(&NewItem(blob), true));  // into B: current 1
    ItemBase* item = nullptr;
    ASSERT_TRUE(source.TryPopItem(item));  // from A
    EXPECT_EQ(receivers.Current(), 0);
    ASSERT_TRUE(source.TryPopItem(item));  // from B
    EXPECT_EQ(receivers.Current(), 2) << "wraps from the first member to the last";
    ASSERT_FALSE(source.TryPopItem(item));
    EXPECT_EQ(receivers.Current(), 2) << "a failed pop moves nothing back";
}

// CanReceive has no config to judge by and stays true under a filter. The filter shows only where
// a config or an item is given, in CanReceiveAmount and AddItem.
TEST_F(InteractionsFixture, AFilteringDestructorTakesOnlyItsConfig) {
    auto& sink = world.CreateObject("Sink").AddComponent<ItemDestructor>();
    sink.SetFilter(true, blob);
    EXPECT_TRUE(sink.Filtered());
    EXPECT_TRUE(sink.CanReceive());
    EXPECT_EQ(sink.CanReceiveAmount(blob), INT_MAX);
    EXPECT_EQ(sink.CanReceiveAmount(stone), 0);
    ItemBase& other = NewItem(stone);
    EXPECT_FALSE(sink.AddItem(&other, false));
    EXPECT_EQ(other.Receiver(), nullptr);

    sink.SetFilter(false, blob);
    EXPECT_EQ(sink.CanReceiveAmount(stone), INT_MAX) << "without the filter anything goes";

    // The container form looks for its config whatever the filter says.
    ItemStack& stones = AddStack("Stones", 5);
    Fill(stones, 1, stone);
    // The config goes in as stone, which the stack does hold, and still comes back null. The
    // argument is therefore output only; what is looked for is the sink's own blob, even with the
    // filter switched off.
    ItemConfigRef found = stone;
    EXPECT_FALSE(sink.Compatible(stones, found));
    EXPECT_EQ(found, nullptr);
    Fill(stones, 1, blob);
    EXPECT_TRUE(sink.Compatible(stones, found));
    EXPECT_EQ(found, blob);
}

// Passing false to AddItem sends the item flying from x = -4 to the sink at x = 4; on arrival it
// counts as landed, plays its disappear clip and is switched off. Passing true puts it at the sink
// at once and skips the landing call and the clip.
TEST_F(InteractionsFixture, ADestroyedItemFliesInDisappearsAndReportsItsLanding) {
    SceneObject& sinkObject = world.CreateObject("Sink");
    sinkObject.transform().SetPosition({4, 0, 0});
    auto& sink = sinkObject.AddComponent<ItemDestructor>();
    LandingCounter& counter = LandingCounter::AddTo(sinkObject);
    sink.AddItemStackedCall(counter.Binding());

    ItemBase& flying = NewItem(blob, {-4, 0, 0});
    ASSERT_TRUE(sink.AddItem(&flying, false));
    EXPECT_TRUE(flying.Moving());
    Settle();
    EXPECT_EQ(counter.landings, 1);
    // Thirty frames of 0.02 s make 0.6 s, well past the 0.25 s at which the clip reports its end.
    world.RunFrames(30, 0.02f);  // the disappear clip runs out
    EXPECT_FALSE(flying.sceneObject().activeSelf());
    EXPECT_EQ(flying.transform().parent(), &sinkObject.transform()) << "it stays under the sink";

    ItemBase& warped = NewItem(blob, {-4, 0, 0});
    ASSERT_TRUE(sink.AddItem(&warped, true));
    EXPECT_EQ(warped.transform().position(), sinkObject.transform().position());
    // The same 0.6 s passes as for the flying item, so a clip started by the warp would have had
    // time to switch it off.
    world.RunFrames(30, 0.02f);
    EXPECT_TRUE(warped.sceneObject().activeSelf()) << "a warped item plays nothing";
    EXPECT_EQ(counter.landings, 1) << "and reports no landing";
}

struct GeneratorFixture : InteractionsFixture {
    ItemGenerator* generator = nullptr;

    GeneratorFixture() {
        // The batch holds back the creation steps until the constructor body ends. Without it the
        // pool and the generator could start before their template, config and interval are set.
        World::ActivationBatch batch(world);
        auto& pool = world.CreateObject("ItemPool").AddComponent<ItemPool>();
        test::SetField(pool, "_itemTemplate", &templateObject);
        generator = &world.CreateObject("Generator").AddComponent<ItemGenerator>();
        generator->SetConfig(blob);
        generator->SetSpawnInterval(0.1f);
    }

    // The wait is checked once per frame, and a pop is noticed on the next frame.
    static constexpr double kFrames = 0.025;

    // Game seconds until the generator has an item ready (frames of 0.01 s).
    double UntilReady() {
        // The loop gives up after 100 frames, about 1 s or ten intervals, so a generator that
        // makes nothing fails the caller's time check instead of hanging the test. If an item is
        // already waiting, the result is 0.
        const double start = world.clock().time;
        for (int i = 0; i < 100 && !generator->HasItem(); ++i)
            world.RunFrames(1, 0.01f);
        return world.clock().time - start;
    }
};

TEST_F(GeneratorFixture, MakesOneItemAtATimeAfterItsInterval) {
    EXPECT_EQ(generator->Items(), std::vector<ItemConfigRef>{blob});
    EXPECT_NEAR(UntilReady(), 0.1, kFrames);
    EXPECT_FALSE(generator->Empty());

    ItemBase* item = nullptr;
    // An item is ready here, but a request for another config must leave it in place; the plain
    // pop that follows still gets it.
    EXPECT_FALSE(generator->TryPopItem(stone, item)) << "only its own config";
    EXPECT_EQ(item, nullptr);
    ASSERT_TRUE(generator->TryPopItem(item));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Config(), blob);
    EXPECT_TRUE(item->sceneObject().activeSelf());

    ItemBase* next = nullptr;
    EXPECT_FALSE(generator->TryPopItem(next)) << "nothing is ready right after a pop";
    EXPECT_EQ(next, nullptr);
    EXPECT_FALSE(generator->Empty()) << "a generator is never empty";
    // The wait starts anew with the pop: with the tolerance of 0.025 s, the next item has to
    // appear between 0.075 and 0.125 s later.
    EXPECT_NEAR(UntilReady(), 0.1, kFrames);
    ASSERT_TRUE(generator->TryPopItem(next));
    // The first item was never given back to the pool, so the second must be a different object.
    EXPECT_NE(next, item);

    // While an item waits, no other is made.
    EXPECT_NEAR(UntilReady(), 0.1, kFrames);
    // Fifty frames of 0.01 s are 0.5 s, enough for about five more items if production went on.
    // After a single pop nothing may be left.
    world.RunFrames(50, 0.01f);
    ASSERT_TRUE(generator->TryPopItem(next));
    EXPECT_FALSE(generator->HasItem());
}

// The renderer is on only while three things hold: the stack has items, the stack is enabled and
// the tray is enabled. The test takes each away in turn while the other two still hold.
TEST_F(InteractionsFixture, TheTrayShowsWhileItsStackHoldsShownItems) {
    ItemStack& stack = AddStack("Cargo", 5);
    SceneObject& trayObject = world.CreateObject("Tray");
    // Pointers carry the components out of the batch's scope; a reference would have to be bound
    // at its declaration.
    MeshRenderer* rendererPtr = nullptr;
    Tray* trayPtr = nullptr;
    {
        // As content does: the references are set before the creation step.
        World::ActivationBatch batch(world);
        trayObject.SetActive(false);
        rendererPtr = &trayObject.AddComponent<MeshRenderer>();
        trayPtr = &trayObject.AddComponent<Tray>();
        // Both fields are given the objects that carry the components, not the components
        // themselves.
        test::SetField(*trayPtr, "itemStack", &stack.sceneObject());
        test::SetField(*trayPtr, "renderer", &trayObject);
        trayObject.SetActive(true);
    }
    MeshRenderer& renderer = *rendererPtr;
    Tray& tray = *trayPtr;
    // No frame has run yet; the end of the batch was enough for the tray to look at its stack and
    // hide.
    EXPECT_FALSE(renderer.enabled()) << "an empty stack hides its tray";

    // No frame runs in the rest of the test either, so each change must reach the renderer within
    // the call that makes it.
    Fill(stack, 1, blob);
    EXPECT_TRUE(renderer.enabled());
    stack.SetEnabled(false);  // hides the stack's items
    EXPECT_FALSE(renderer.enabled());
    EXPECT_FALSE(tray.CanShown());
    stack.SetEnabled(true);
    EXPECT_TRUE(renderer.enabled());
    tray.SetEnabled(false);
    EXPECT_FALSE(renderer.enabled());
    tray.SetEnabled(true);
    // The tray is enabled again first, so that the empty stack is the one reason left for hiding
    // it.
    stack.Clear();
    EXPECT_FALSE(renderer.enabled());
}

// The forwarders and the receiver list read their references from a scene file.
TEST(InteractionsContent, ReferencesLoadFromAScene) {
    game::test::ContentWorld content;
    World& world = content.world;
    LoadSceneFile(world, "interactions/Forwarders.json");
    world.RunFrames(1);

    auto* a = world.Find("A")->GetComponent<ItemStack>();
    auto* b = world.Find("B")->GetComponent<ItemStack>();
    SceneObject* hub = world.Find("Hub");
    auto* source = hub->GetComponent<ItemForwarderItemStack>();
    EXPECT_EQ(source->Stack(), (std::vector<IItemStack*>{a, b}));
    auto* receivers = hub->GetComponent<ItemForwarderReceivers>();
    EXPECT_EQ(receivers->CanReceiveAmount(nullptr), 2 + 3);
    auto* forwarder = world.Find("Forwarder")->GetComponent<ItemForwarderReceiver>();
    EXPECT_EQ(forwarder->CanReceiveAmount(nullptr), 3);
    auto* free = FreeSources::Instance();
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->Values(), (std::vector<IItemReceiver*>{b, a}));
}

// A reference may name any object: one that implements nothing of the type loads quietly with
// an empty Value; a clone's reference into its own tree points at the clone's part.
TEST(InteractionsContent, AReferenceToAnObjectWithoutTheInterfaceLoadsEmpty) {
    game::test::ContentWorld content;
    World& world = content.world;
    LogCapture log;
    ASSERT_NO_THROW(LoadSceneFile(world, "interactions/RefWithoutImplementation.json"));
    world.RunFrames(1);
    EXPECT_TRUE(log.Lines().empty());

    auto* toPlain = world.Find("ToPlain")->GetComponent<ItemForwarderReceiver>();
    EXPECT_FALSE(toPlain->CanReceive()) << "no target";
    EXPECT_EQ(toPlain->CanReceiveAmount(nullptr), 0);

    SceneObject* tree = world.Find("Tree");
    auto* forwarder = world.Find("Tree/Forwarder")->GetComponent<ItemForwarderReceiver>();
    EXPECT_EQ(forwarder->CanReceiveAmount(nullptr), 4);
    SceneObject& copy = world.Instantiate(*tree);
    world.RunFrames(1);
    auto* copied =
        copy.transform().Find("Forwarder")->sceneObject().GetComponent<ItemForwarderReceiver>();
    auto* copiedStack = copy.transform().Find("Stack")->sceneObject().GetComponent<ItemStack>();
    copiedStack->SetCapacity(1);
    EXPECT_EQ(copied->CanReceiveAmount(nullptr), 1) << "the clone forwards to the cloned stack";
    EXPECT_EQ(forwarder->CanReceiveAmount(nullptr), 4);
}

// The spawn interval is waited through one cached wait, however many items are made.
TEST_F(GeneratorFixture, WaitsItsIntervalThroughOneCachedWait) {
    ItemBase* item = nullptr;
    for (int i = 0; i < 3; ++i) {
        UntilReady();
        ASSERT_TRUE(generator->TryPopItem(item));
    }
    EXPECT_EQ(Waiters::ScaledCount(), 1u);
    ASSERT_TRUE(Waiters::Wait(0.1f, true));
    EXPECT_EQ(Waiters::ScaledCount(), 1u) << "the generator's own wait";
}

}  // namespace
