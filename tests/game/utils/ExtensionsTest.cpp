/*
 * Checks the helper functions for nearest and farthest searches, hierarchy walks and component
 * lookups on small trees built in an empty world. Each test makes its objects through Add and
 * calls the static helpers directly, with no frames run. Much of it pins down the edge cases
 * callers depend on: ties, empty lists, repeated names, inactive objects, and output arguments
 * after a failed lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/Animator.h"
#include "engine/view/Rendering.h"
#include "game/utils/Extensions.h"

using namespace engine;
using namespace game;

namespace {

struct ExtensionsTest : ::testing::Test {
    World world;
    // Without a parent the object becomes a root of its own, placed at the origin unless `at` says
    // otherwise.
    SceneObject& Add(const std::string& name, SceneObject* parent = nullptr, Vec3 at = {}) {
        SceneObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        o.transform().SetPosition(at);
        return o;
    }
};

TEST_F(ExtensionsTest, NearestAndFarthestTransformsKeepTheEarlierOnATie) {
    Transform* a = &Add("A", nullptr, {1, 0, 0}).transform();
    Transform* b = &Add("B", nullptr, {-1, 0, 0}).transform();
    Transform* c = &Add("C", nullptr, {0, 3, 0}).transform();
    const Vec3 origin(0.0f);
    // Both are at distance 1, so the order in the list decides, for the nearest and for the
    // farthest.
    const std::vector<Transform*> tie{a, b};
    EXPECT_EQ(Vector3Extensions::GetClosest(origin, tie), a);
    EXPECT_EQ(Vector3Extensions::GetFarthest(origin, tie), a);
    // Null entries are skipped. With b listed before a, the tie at distance 1 now goes to b, and c
    // at distance 3 is the farthest.
    const std::vector<Transform*> all{nullptr, b, c, a};
    EXPECT_EQ(Vector3Extensions::GetClosest(origin, all), b);
    EXPECT_EQ(Vector3Extensions::GetFarthest(origin, all), c);
    // Starts out non-null, so the check shows that an empty list overwrites it with null.
    Transform* out = a;
    Vector3Extensions::GetClosest(origin, std::vector<Transform*>{}, out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Vector3Extensions::GetFarthest(origin, std::vector<Transform*>{}), nullptr);

    // Measured from a transform's position.
    Transform& from = Add("From", nullptr, {0, 2.5f, 0}).transform();
    // From (0, 2.5, 0) c is 0.5 away, while a and b are both about 2.69 away; b comes first in the
    // list and so is the farthest.
    EXPECT_EQ(TransformExtensions::GetClosest(from, all), c);
    TransformExtensions::GetFarthest(from, all, out);
    EXPECT_EQ(out, b);
}

TEST_F(ExtensionsTest, PositionSearchesGiveTheirOwnEmptyResults) {
    const std::vector<Vec3> none;
    // With no points the nearest search gives positive infinity in each component and the farthest
    // gives the zero vector. Zero can also be a real point, so a caller has to check for an empty
    // list itself.
    const Vec3 closest = Vector3Extensions::GetClosest(Vec3(0.0f), none);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isinf(closest[i]) && closest[i] > 0);
    EXPECT_EQ(Vector3Extensions::GetFarthest(Vec3(0.0f), none), Vec3(0.0f));
    // The distances are 2, 1 and 2, so the farthest search meets a tie and keeps the first point.
    const std::vector<Vec3> points{{2, 0, 0}, {0, 0, 1}, {0, -2, 0}};
    EXPECT_EQ(Vector3Extensions::GetClosest(Vec3(0.0f), points), Vec3(0, 0, 1));
    EXPECT_EQ(Vector3Extensions::GetFarthest(Vec3(0.0f), points), Vec3(2, 0, 0));
}

TEST_F(ExtensionsTest, HierarchyWalksCountAndNameEveryTransformOnce) {
    SceneObject& root = Add("Root");
    SceneObject& a = Add("a", &root);
    Add("a1", &a);
    Add("b", &root);
    // The starting transform is counted too: Root, a, a1 and b make 4, and a with a1 makes 2.
    EXPECT_EQ(TransformExtensions::ChildCount(root.transform()), 4);
    EXPECT_EQ(TransformExtensions::ChildCount(a.transform()), 2);

    std::unordered_map<std::string, Transform*> byName;
    EXPECT_TRUE(TransformExtensions::GetNameValues(root.transform(), byName));
    EXPECT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName.at("a1")->sceneObject().name(), "a1");
    // The same walk can key by the hash that Animator gives the name, and both maps then lead to
    // the same transform.
    std::unordered_map<int32_t, Transform*> byHash;
    EXPECT_TRUE(TransformExtensions::GetNameValues(root.transform(), byHash));
    EXPECT_EQ(byHash.at(Animator::StringToHash("b")), byName.at("b"));

    // A repeated name keeps the first transform and says so.
    SceneObject& second = Add("a1", &root);
    byName.clear();
    EXPECT_FALSE(TransformExtensions::GetNameValues(root.transform(), byName));
    // The tree now has five transforms but still four different names.
    EXPECT_EQ(byName.size(), 4u);
    EXPECT_NE(byName.at("a1"), &second.transform()) << "depth first: a's child comes first";
}

TEST_F(ExtensionsTest, LayersAndTagsAreSetOnTheWholeSubtree) {
    SceneObject& root = Add("Root");
    SceneObject& a = Add("a", &root);
    SceneObject& deep = Add("deep", &a);
    SceneObject& outside = Add("Outside");
    // Started at a, the walk goes down only, so Root above it keeps layer 0.
    SceneObjectExtensions::SetLayerRecursively(a, 6);
    SceneObjectExtensions::SetTagRecursively(root, "Item");
    EXPECT_EQ(root.layer(), 0);
    EXPECT_EQ(a.layer(), 6);
    EXPECT_EQ(deep.layer(), 6);
    for (SceneObject* o : {&root, &a, &deep})
        EXPECT_EQ(o->tag(), "Item");
    EXPECT_EQ(outside.tag(), "Untagged");
}

TEST_F(ExtensionsTest, FindInChildrenPrefersTheShallowerMatch) {
    SceneObject& root = Add("Root");
    SceneObject& a = Add("a", &root);
    SceneObject& deepTarget = Add("Target", &a);
    // The lookups take a component and search below its object; the renderer serves only as that
    // starting point.
    auto& self = root.AddComponent<MeshRenderer>();
    EXPECT_EQ(ComponentExtensions::FindInChildren(self, "Target"), &deepTarget.transform())
        << "a grandchild when no direct child has the name";
    SceneObject& direct = Add("Target", &root);
    EXPECT_EQ(ComponentExtensions::FindInChildren(self, "Target"), &direct.transform());
    // A path with a slash reaches the deeper object even though a direct child has the same name.
    EXPECT_EQ(ComponentExtensions::FindInChildren(self, "a/Target"), &deepTarget.transform());
    EXPECT_EQ(ComponentExtensions::FindInChildren(self, "Missing"), nullptr);

    deepTarget.AddComponent<MeshFilter>();
    MeshFilter* filter = nullptr;
    // The name is settled first and the component looked for afterwards, so the search does not go
    // on to the deeper Target, which has the filter.
    EXPECT_FALSE(ComponentExtensions::TryGetComponentInChildren(self, "Target", filter))
        << "the direct child of that name has none";
    EXPECT_TRUE(ComponentExtensions::TryGetComponentInChildren(self, "a/Target", filter));
    EXPECT_EQ(filter, deepTarget.GetComponent<MeshFilter>());
    // The filter still holds the last result here; a failed lookup has to clear it to null.
    EXPECT_FALSE(ComponentExtensions::TryGetComponentInChildren(self, "Missing", filter));
    EXPECT_EQ(filter, nullptr);
}

TEST_F(ExtensionsTest, ParentLookupsWithAndWithoutInactiveObjects) {
    SceneObject& top = Add("Top");
    SceneObject& middle = Add("Middle", &top);
    SceneObject& leaf = Add("Leaf", &middle);
    auto& own = leaf.AddComponent<MeshRenderer>();
    auto& self = leaf.AddComponent<MeshFilter>();
    // With false the search includes the component's own object, so the renderer on the same leaf
    // is found.
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<MeshRenderer>(self, false), &own);
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<MeshRenderer>(self, true), nullptr)
        << "the inactive path starts at the parent";

    auto& above = top.AddComponent<MeshRenderer>();
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<MeshRenderer>(self, true), &above);
    // Switching Top off makes the whole branch inactive, so the search for active objects no
    // longer finds even the renderer on the leaf, while the other one still reaches Top.
    top.SetActive(false);
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<MeshRenderer>(self, true), &above);
    EXPECT_EQ(ComponentExtensions::GetComponentInParent<MeshRenderer>(self, false), nullptr);
}

TEST_F(ExtensionsTest, ChildLookupsHonourInactiveObjects) {
    SceneObject& root = Add("Root");
    SceneObject& hidden = Add("Hidden", &root);
    hidden.AddComponent<MeshRenderer>();
    hidden.SetActive(false);
    auto& self = root.AddComponent<MeshFilter>();
    std::vector<MeshRenderer*> found;
    ComponentExtensions::GetComponentsInChildren(self, found, false);
    EXPECT_TRUE(found.empty());
    ComponentExtensions::GetComponentsInChildren(self, found, true);
    EXPECT_EQ(found.size(), 1u);
    // Filled with the hidden renderer beforehand, so the null afterwards shows that the single
    // lookup passes over inactive objects and overwrites its output.
    MeshRenderer* first = found[0];
    ComponentExtensions::GetComponentInChildren(self, first);
    EXPECT_EQ(first, nullptr);
    std::vector<MeshFilter*> filters;
    ComponentExtensions::GetComponents(self, filters);
    EXPECT_EQ(filters, std::vector<MeshFilter*>{&self});
}

}  // namespace
