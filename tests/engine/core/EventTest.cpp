/*
 * Checks how events deliver: callbacks run in subscription order, and the subscriber list may
 * change while a raise is under way. Subscriptions are made by object and method, by plain
 * callback or by callback tied to an owning component, and the last kind ends with its owner. Each
 * test records calls in a vector or counter and compares the exact result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"

using namespace engine;

namespace {

struct Listener : Component {
    std::vector<int>* seen = nullptr;
    int id = 0;
    // Packs listener and value into one number: id 2 receiving 5 records 205.
    void OnValue(int v) { seen->push_back(id * 100 + v); }
};

TEST(EventTest, RaisesInSubscriptionOrderAndUnsubscribesByMethod) {
    World world;
    std::vector<int> seen;
    auto& a = world.CreateObject("a").AddComponent<Listener>();
    auto& b = world.CreateObject("b").AddComponent<Listener>();
    a.seen = b.seen = &seen;
    a.id = 1;
    b.id = 2;
    Event<int> e;
    e.Subscribe(&a, &Listener::OnValue);
    e.Subscribe(&b, &Listener::OnValue);
    EventToken t = e.Subscribe([&](int v) { seen.push_back(v); });
    e.Raise(5);
    EXPECT_EQ(seen, (std::vector<int>{105, 205, 5}));

    seen.clear();
    e.Unsubscribe(&a, &Listener::OnValue);
    e.Unsubscribe(t);
    e.Raise(6);
    EXPECT_EQ(seen, (std::vector<int>{206}));
}

TEST(EventTest, SurvivesUnsubscribeDuringItsOwnRaiseAndSkipsDestroyedSubscribers) {
    World world;
    std::vector<int> seen;
    Event<> e;
    // Declared ahead of the subscription because the callback captures it by reference and reads
    // the token only when raised.
    EventToken first = 0;
    first = e.Subscribe([&] {
        seen.push_back(1);
        e.Unsubscribe(first);                     // itself
        e.Subscribe([&] { seen.push_back(9); });  // waits for the next raise
    });
    EventToken second = e.Subscribe([&] { seen.push_back(2); });
    auto& gone = world.CreateObject("gone").AddComponent<Listener>();
    e.Subscribe(gone, [&] { seen.push_back(3); });
    e.Subscribe([&] {
        seen.push_back(4);
        // By now the second callback has already run in this raise, so its 2 is still recorded; on
        // the next raise the token is already gone and this must do no harm.
        e.Unsubscribe(second);
    });
    e.Raise();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));

    world.Destroy(gone.sceneObject());
    // Runs a frame so that the destruction is carried out before the next raise.
    world.RunFrames(1);
    seen.clear();
    e.Raise();
    EXPECT_EQ(seen, (std::vector<int>{4, 9}));
    EXPECT_EQ(e.SubscriberCount(), 2);
}

TEST(EventTest, CopiesStartWithoutSubscribers) {
    Event<> e;
    int calls = 0;
    e.Subscribe([&] { ++calls; });
    Event<> copy = e;
    copy.Raise();
    EXPECT_EQ(calls, 0);
    e.Raise();
    EXPECT_EQ(calls, 1);
}

}  // namespace
