/*
 * Pins down the small containers and helpers that game code and content share: list and stack
 * helpers, dictionaries, a list that grows by cloning, and interface references. Much of it
 * concerns the edges, such as empty input, absent keys, indexes out of range and destroyed
 * objects. The serialisation-aware types are driven by calling their before-write and after-read
 * hooks directly, without a content file. The growing list and the references need a World,
 * because they work on components in a scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stack>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/collections/AutoExpandableList.h"
#include "game/collections/CollectionExtensions.h"
#include "game/collections/MiscExtensions.h"
#include "game/collections/Ref.h"
#include "game/collections/SafeDictionary.h"
#include "game/collections/SerializedDictionary.h"

using namespace engine;
using namespace game;

namespace {

// The steps share one list, so their order matters: it shrinks from three elements to none, and
// the last calls meet it empty.
TEST(CollectionExtensionsTest, PopsAndPicks) {
    std::vector<int> list{10, 20, 30};
    int index = -1;
    EXPECT_EQ(CollectionExtensions::PopLast(list, index), 30);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list, (std::vector<int>{10, 20}));
    EXPECT_EQ(CollectionExtensions::PopAt(list, 0), 10);
    EXPECT_EQ(CollectionExtensions::Last(list), 20);
    // Only {20} is left, so index 1 is just past the end.
    EXPECT_THROW(CollectionExtensions::PopAt(list, 1), std::out_of_range);
    // With one element left, the random pick has a single possible result.
    EXPECT_EQ(CollectionExtensions::PopRandom(list), 20);
    EXPECT_THROW(CollectionExtensions::GetRandom(list), std::out_of_range);
    EXPECT_THROW(CollectionExtensions::PopLast(list), std::out_of_range);

    std::vector<int> many{1, 2, 3, 4};
    for (int i = 0; i < 20; ++i) {
        int at = -1;
        int v = CollectionExtensions::GetRandom(many, at);
        // Comparing the value with the reported index holds for whichever element is drawn, so no
        // seed is needed.
        EXPECT_EQ(v, many[at]);
    }

    std::stack<std::shared_ptr<int>> stack;
    auto value = std::make_shared<int>(1);
    // A failed pop also resets the output: value held 1 before the call and is null after it.
    EXPECT_FALSE(CollectionExtensions::TryPop(stack, value));
    EXPECT_EQ(value, nullptr);
    stack.push(std::make_shared<int>(5));
    EXPECT_TRUE(CollectionExtensions::TryPop(stack, value));
    EXPECT_EQ(*value, 5);
    EXPECT_TRUE(stack.empty());
}

// The two strings have equal text but separate allocations, so lists holding them count as
// different. Length matters as well: {a} is not the same as {a, a}.
TEST(MiscExtensionsTest, IsSameComparesIdentityNotValue) {
    auto a = std::make_shared<std::string>("mat");
    auto b = std::make_shared<std::string>("mat");
    using List = std::vector<std::shared_ptr<std::string>>;
    EXPECT_TRUE(MiscExtensions::IsSame(List{}, List{}));
    EXPECT_TRUE(MiscExtensions::IsSame(List{a, b}, List{a, b}));
    EXPECT_FALSE(MiscExtensions::IsSame(List{a}, List{b}));
    EXPECT_FALSE(MiscExtensions::IsSame(List{a}, List{a, a}));
}

TEST(SafeDictionaryTest, IntDictionaryNeverStoresZero) {
    SafeIntDictionary<std::string> counts;
    struct Case {
        const char* key;
        int write;
        size_t countAfter;
        int readAfter;
    };
    // The rows run in order on one dictionary, so each starts from what the previous row left
    // behind.
    const Case cases[] = {
        {"absent", 0, 0, 0},  // writing 0 to an absent key adds nothing
        {"a", 2, 1, 2},       // added
        {"a", 5, 1, 5},       // replaced
        {"a", 0, 0, 0},       // writing 0 removes
    };
    for (const Case& c : cases) {
        counts[c.key] = c.write;
        EXPECT_EQ(counts.size(), c.countAfter) << c.key << " = " << c.write;
        // The cast to int turns the indexing result into a read. Unlike std::map, reading an
        // absent key adds no entry, which the empty check after the loop confirms.
        EXPECT_EQ(int(counts[c.key]), c.readAfter);
    }
    EXPECT_EQ(int(counts["never"]), 0);
    EXPECT_TRUE(counts.empty());

    // For pointers, null takes the role that zero has for integers: it is what an absent key reads
    // as.
    SafeDictionary<int, std::shared_ptr<int>> refs;
    EXPECT_EQ(std::shared_ptr<int>(refs[3]), nullptr);
    EXPECT_TRUE(refs.empty());
    refs[3] = std::make_shared<int>(9);
    IIndexer<int, std::shared_ptr<int>>& indexer = refs;
    EXPECT_EQ(*indexer.Get(3), 9);
}

TEST(SerializedDictionaryTest, EntriesSurviveAWriteAndARead) {
    // The entries are given out of order on purpose: the written keys come out sorted, with each
    // value at the same position as its key.
    SerializedDictionary<std::string, int> dict{{"b", 2}, {"a", 1}, {"c", 3}};
    dict.OnBeforeSerialize();
    EXPECT_EQ(dict.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dict.Values(), (std::vector<int>{1, 2, 3}));
    // The copy is made after the write, so it carries the filled key and value lists. clear()
    // removes the entries but leaves those lists, and the read restores the entries from them and
    // then empties them.
    SerializedDictionary<std::string, int> copy = dict;
    copy.clear();
    copy.OnAfterDeserialize();
    EXPECT_EQ(std::vector(copy.begin(), copy.end()), std::vector(dict.begin(), dict.end()));
    EXPECT_TRUE(copy.Keys().empty());
    EXPECT_TRUE(copy.Values().empty());
}

// A plain interface that is not a Component. Marked implements it and Unmarked does not, which
// gives the reference test one match and one mismatch.
struct Marker {
    virtual ~Marker() = default;
};
struct Marked : Component, Marker {};
struct Unmarked : Component {};

TEST(AutoExpandableListTest, ReadingPastTheEndClonesElementZeroUnderItsParent) {
    World world;
    SceneObject& parent = world.CreateObject("Row");
    std::vector<Marked*> start;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = world.CreateObject("Slot", &parent.transform());
        o.transform().SetLocalPosition({0, 0, 2});
        start.push_back(&o.AddComponent<Marked>());
    }
    AutoExpandableList<Marked> list(start);
    std::vector<int> countWhenSpawned;
    list.OnSpawn.Subscribe([&](Marked* clone) {
        EXPECT_NE(clone, nullptr);
        // Recording the count inside the handler shows that the event fires before the new clone
        // is added.
        countWhenSpawned.push_back(list.Count());
    });

    // Index 5 of a list of 3 needs clones for indexes 3, 4 and 5, so the handler records 3, 4, 5
    // and the list ends at 6.
    Marked* fifth = list[5].Get();
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(countWhenSpawned, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(parent.transform().childCount(), 6);
    EXPECT_EQ(fifth->transform().parent(), &parent.transform());
    EXPECT_EQ(fifth->transform().localPosition(), Vec3(0, 0, 2));

    // Trimming deactivates the elements from index 2 on but keeps them in the list, so the count
    // stays 6.
    list.Trim(2);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.List()[i]->sceneObject().activeSelf(), i < 2) << i;
    EXPECT_EQ(list.Count(), 6);
    EXPECT_THROW(list[-1], std::out_of_range);
    AutoExpandableList<Marked> empty;
    // Growing needs element zero as its model, so an empty list cannot provide even index 0.
    EXPECT_THROW(empty[0], std::out_of_range);
}

TEST(RefTest, ValueIsTheStoredObjectSeenThroughTheInterfaceAfterARead) {
    World world;
    SceneObject& o = world.CreateObject("Holder");
    Unmarked& plain = o.AddComponent<Unmarked>();
    Marked& marked = o.AddComponent<Marked>();

    Ref<Marker> ref(&marked);
    EXPECT_EQ(ref.Value(), nullptr);  // only a read sets Value
    ref.OnAfterDeserialize();
    EXPECT_EQ(ref.Value(), static_cast<Marker*>(&marked));

    Ref<Marker> wrong(&plain);
    wrong.OnAfterDeserialize();
    EXPECT_EQ(wrong.Value(), nullptr);

    Ref<Marker> set;
    set.SetValue(&o);  // the scene object's implementing component, not the object
    EXPECT_EQ(set.StoredObject(), &marked);
    SceneObject& bare = world.CreateObject("Bare");
    set.SetValue(&bare);  // nothing there implements it: unchanged
    EXPECT_EQ(set.StoredObject(), &marked);
    set.SetValue(&plain);
    EXPECT_EQ(set.StoredObject(), &marked);

    // After the object is destroyed and a frame has run, the reference reads as null instead of
    // pointing at a dead component.
    Destroy(o);
    world.RunFrames(1);
    EXPECT_EQ(ref.Value(), nullptr);
}

}  // namespace
