#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/common/DemoRandomElement.h"
#include "game/common/RandomList.h"

using game::RandomList;
using List = RandomList<std::string>;
using Element = List::Element;

namespace {

List Make(const std::vector<Element>& elements) {
    List list;
    for (const Element& e : elements)
        list.Add(e);
    return list;
}

// Draw counts per value over `n` draws with the engine's generator, seeded.
std::map<std::string, int> Draw(const List& list, int n) {
    // Seeding on each call makes two calls with the same list and n return identical counts.
    engine::Random::InitState(12345);
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i)
        ++counts[list.Random()];
    return counts;
}

TEST(RandomListTest, DrawsAreProportionalToPoints) {
    // The total is 4. A fraction of 0.25 gives target 1, which still belongs to A because the
    // bound is inclusive, while 0.26 gives 1.04 and falls to B.
    const List list = Make({{"A", 1}, {"B", 3}});
    EXPECT_EQ(list.GetRandom(0.25f).value, "A") << "target 1 <= 1";
    EXPECT_EQ(list.GetRandom(0.26f).value, "B");
    EXPECT_EQ(list.GetRandom(0.0f).value, "A");
    EXPECT_EQ(list.GetRandom(1.0f).value, "B");

    const std::map<std::string, int> counts = Draw(list, 40000);
    // The standard deviation of this share is about 0.002, so a tolerance of 0.01 leaves ample
    // room for chance.
    EXPECT_NEAR(counts.at("A") / 40000.0, 0.25, 0.01);
    EXPECT_EQ(counts, Draw(list, 40000)) << "the same seed draws the same";
}

TEST(RandomListTest, WeightGroupsAreSortedAndPickedUniformlyWithin) {
    List list = Make({{"A", 2}, {"B", 2}, {"C", 5}});
    // A and B share one entry for weight 2. That group covers 2 x 2 = 4 of the 9 points and C
    // covers the other 5.
    EXPECT_EQ(list.ProbValues(), (std::vector<uint32_t>{2, 5}));
    EXPECT_EQ(list.Total(), 9u);

    // The fixed fraction below selects the group, but the choice between A and B still uses the
    // generator.
    engine::Random::InitState(7);
    std::map<std::string, int> counts;
    for (int i = 0; i < 20000; ++i)
        ++counts[list.GetRandom(0.4f).value];  // target 3.6 <= 4: the group of 2
    EXPECT_EQ(counts.count("C"), 0u);
    EXPECT_NEAR(counts["A"] / 20000.0, 0.5, 0.02);

    // A new weight is sorted in.
    list.Add({"D", 1});
    EXPECT_EQ(list.ProbValues(), (std::vector<uint32_t>{1, 2, 5}));
}

TEST(RandomListTest, RemovedElementsStayListedButLeaveTheDraw) {
    List list = Make({{"A", 2}, {"B", 2}, {"C", 5}});
    // The total falls from 9 to 7. A still has weight 2, so that weight stays in ProbValues.
    list.Remove({"B", 2});
    EXPECT_EQ(list.Total(), 7u);
    ASSERT_EQ(list.Values().size(), 3u);
    EXPECT_EQ(list.Values()[1].value, "B");
    EXPECT_FALSE(list.InDraw(1));
    // The element is still listed, so only the draws themselves can show that it is no longer
    // picked.
    for (const auto& [value, count] : Draw(list, 5000))
        EXPECT_NE(value, "B");

    list.Remove({"B", 2});  // again: nothing changes
    list.Remove({"Z", 1});  // not listed: nothing changes
    EXPECT_EQ(list.Total(), 7u);
    EXPECT_EQ(list.ProbValues(), (std::vector<uint32_t>{2, 5}));

    list.Remove({"A", 2});  // the last of its weight: the weight leaves the draw
    EXPECT_EQ(list.ProbValues(), (std::vector<uint32_t>{5}));
    EXPECT_EQ(list.GetRandom(0.0f).value, "C");

    list.ShowProbabilities();  // a rebuild puts every listed element back
    EXPECT_EQ(list.Total(), 9u);
    // C holds 5 of the 9 points once the rebuild has put A and B back.
    EXPECT_FLOAT_EQ(list.Values()[2].Probability, 5.0f / 9.0f);
}

TEST(RandomListTest, AnEmptyDrawFailsWithOutOfRange) {
    List list;
    EXPECT_THROW(list.GetRandom(0.5f), std::out_of_range);
    list.Add({"A", 1});
    // The list still contains A here, but nothing is left to draw, and that alone makes Random
    // throw. Clear then drops the listed element too.
    list.Remove({"A", 1});
    EXPECT_THROW(list.Random(), std::out_of_range);
    list.Clear();
    EXPECT_TRUE(list.Values().empty());
    EXPECT_EQ(list.Total(), 0u);
}

TEST(RandomListTest, ElementsHaveAtLeastOnePointAndCompareByAllFields) {
    // Points of 0 are raised to 1 on construction, which is why this element equals one built with
    // 1.
    const Element zero("A", 0);
    EXPECT_EQ(zero.Point(), 1u);
    EXPECT_EQ(static_cast<const std::string&>(zero), "A");
    EXPECT_EQ(zero, Element("A", 1));
    EXPECT_FALSE(zero == Element("A", 2));
    Element shown("A", 1);
    // Probability takes part in the comparison, so elements with the same value and points can
    // still differ.
    shown.Probability = 0.5f;
    EXPECT_FALSE(zero == shown);
}

// Reads fields as content would: a list of two elements, the second with no weight.
struct ListReader final : engine::FieldVisitor {
    std::string path;
    size_t index = 0;
    void Int(std::string_view n, int& v) override {
        if (n == "point") v = index == 0 ? 3 : 0;
    }
    void String(std::string_view n, std::string& v) override {
        if (n == "value") v = index == 0 ? "A" : "B";
    }
    void List(std::string_view, engine::ListAccess& list) override {
        list.resize(2);
        for (index = 0; index < 2; ++index)
            list.visitElement(*this, index);
    }
};

TEST(RandomListTest, AReadRebuildsTheDrawInOrderOfFirstAppearance) {
    List list;
    ListReader reader;
    // Reading the fields is enough: the draw is rebuilt without an Add or any other call.
    list.Fields(reader);
    ASSERT_EQ(list.Values().size(), 2u);
    EXPECT_EQ(list.Values()[1].point, 1u) << "a weight of 0 is read as 1";
    // The weights keep the order in which they were read, 3 before 1, whereas Add sorts them in
    // ascending order.
    EXPECT_EQ(list.ProbValues(), (std::vector<uint32_t>{3, 1})) << "not sorted by a read";
    EXPECT_EQ(list.Total(), 4u);
    // The fraction gives target 0.75 x 4 = 3, the inclusive end of A's share.
    EXPECT_EQ(list.GetRandom(0.75f).value, "A");
}

TEST(RandomListTest, TheDemoDrawsFromItsCopyMadeAtSceneStart) {
    engine::World world;
    auto& demo = world.CreateObject("Demo").AddComponent<game::DemoRandomElement>();
    demo.List().Add({"A", 1});
    demo.List().Add({"B", 3});
    // The runtime copy is made during this frame, so the elements have to be added before it and
    // the clearing has to come after.
    world.RunFrames(1);
    demo.List().Clear();  // the copy is its own
    EXPECT_EQ(demo.RuntimeList().Total(), 4u);
    // The target is 0.9 x 4 = 3.6, past A's single point, so B is drawn.
    EXPECT_EQ(demo.GetRandom(0.9f).value, "B");
}

}  // namespace
