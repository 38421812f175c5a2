#include <gtest/gtest.h>

#include "engine/core/Core.h"

using namespace engine;

namespace {

// The tolerance absorbs the float error that rotations and scales bring in, so exact comparison is
// avoided.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    World world;
};

TEST_F(TransformTest, WorldPlacementFollowsParentsAndPointConversionsInvert) {
    Transform& parent = world.CreateObject("p").transform();
    Transform& child = world.CreateObject("c", &parent).transform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});  // +z turns onto +x
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});

    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), turns to (2, 0, 0)
    // and moves to (12, 0, 0).
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(child.lossyScale(), {2, 2, 2});
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 0, 1});
    ExpectNear(parent.TransformPoint({0, 0, 1}), child.position());

    child.SetPosition({10, 5, 0});
    // The way back: (10, 5, 0) less the parent's position is (0, 5, 0), the turn about y leaves it
    // alone, and halving gives 2.5.
    ExpectNear(child.localPosition(), {0, 2.5f, 0});
    // Moving the parent moves the child and bumps its change version.
    uint32_t v = child.changeVersion();
    (void)child.position();
    parent.SetLocalPosition({0, 0, 0});
    // The child's own local values did not change, so the version must also cover changes made
    // further up.
    EXPECT_NE(child.changeVersion(), v);
    ExpectNear(child.position(), {0, 5, 0});
}

TEST_F(TransformTest, SetParentKeepsOrReplacesTheWorldPlacement) {
    Transform& a = world.CreateObject("a").transform();
    Transform& b = world.CreateObject("b").transform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({5, 0, 0});
    b.SetEulerAngles({0, 180, 0});

    a.SetParent(&b, true);
    ExpectNear(a.position(), {1, 2, 3});
    // Relative to b the point is (-4, 2, 3), and undoing the half turn about y flips x and z.
    ExpectNear(a.localPosition(), {4, 2, -3});

    // With false the local values stay, so the old local position is now read as a world position.
    a.SetParent(nullptr, false);
    ExpectNear(a.position(), {4, 2, -3});

    // A parent may not become its own descendant.
    a.SetParent(&b, true);
    // a is already under b, so this would close a loop; the call leaves b a root.
    b.SetParent(&a, true);
    EXPECT_EQ(b.parent(), nullptr);
}

TEST_F(TransformTest, ChildrenAreOrderedAndFoundByPath) {
    Transform& root = world.CreateObject("root").transform();
    Transform& a = world.CreateObject("a", &root).transform();
    Transform& b = world.CreateObject("b", &root).transform();
    Transform& deep = world.CreateObject("deep", &b).transform();
    EXPECT_EQ(root.childCount(), 2);
    EXPECT_EQ(root.GetChild(0), &a);
    // An index past the last child gives null.
    EXPECT_EQ(root.GetChild(2), nullptr);
    EXPECT_EQ(root.Find("b/deep"), &deep);
    EXPECT_EQ(root.Find("a/deep"), nullptr);
    b.SetAsFirstSibling();
    EXPECT_EQ(root.GetChild(0), &b);
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    // World::Find starts its path with the root's own name, while Transform::Find starts below the
    // transform it is called on.
    EXPECT_EQ(world.Find("root/b/deep"), &deep.sceneObject());
}

TEST_F(TransformTest, EulerAnglesRoundTripAndLookRotation) {
    for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 90.5f, 0), Vec3(0, 270, 45)}) {
        Quat q = EulerToQuat(e);
        // Compares rotations and not angles, since different angle triples can stand for the same
        // rotation, such as 350 and -10 degrees.
        Quat back = EulerToQuat(QuatToEuler(q));
        EXPECT_NEAR(QuatAngle(q, back), 0.0f, 0.05f) << e.x << "," << e.y << "," << e.z;
    }
    // z is applied first, then x, then y.
    Quat q = EulerToQuat({90, 90, 0});
    // Turning about x first takes +z to -y, which the turn about y leaves alone. The other order
    // would end at (1, 0, 0).
    ExpectNear(q * Vec3(0, 0, 1), {0, -1, 0});
    Transform& t = world.CreateObject("t").transform();
    t.LookAt({0, 0, -5});
    ExpectNear(t.forward(), {0, 0, -1});
    // Facing -z from +z is a half turn about the up axis, so right flips as well.
    ExpectNear(t.right(), {-1, 0, 0});
    t.SetRotation(QuatIdentity());
    t.Rotate(Vec3(0, 1, 0), 90.0f, Space::Self);
    ExpectNear(t.forward(), {1, 0, 0});
}

TEST_F(TransformTest, ComponentLookupsHonourActivation) {
    struct Marker : Component {};
    SceneObject& root = world.CreateObject("root");
    SceneObject& mid = world.CreateObject("mid", &root.transform());
    SceneObject& leaf = world.CreateObject("leaf", &mid.transform());
    auto& m = leaf.AddComponent<Marker>();
    auto& top = root.AddComponent<Marker>();
    // Searches in both directions begin with the object itself, so root finds its own Marker
    // before the leaf's.
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &top);
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(), &m);
    EXPECT_EQ(mid.GetComponentInParent<Marker>(), &top);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 2u);
    mid.SetActive(false);
    // leaf's own flag is still set, but it is inactive through mid, so only root's Marker counts.
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(true), &m);
}

// Directions turn with the rotation only, vectors take the scale too; moves and turns in
// either space, and sibling order.
TEST_F(TransformTest, DirectionsVectorsMovesTurnsAndSiblingOrder) {
    Transform& parent = world.CreateObject("p").transform();
    Transform& t = world.CreateObject("t", &parent).transform();
    parent.SetLocalEulerAngles({0, 90, 0});  // +z turns onto +x
    parent.SetLocalScale({2, 2, 2});

    ExpectNear(t.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(t.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectNear(t.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(t.InverseTransformVector({2, 0, 0}), {0, 0, 1});

    t.Translate({0, 0, 1});  // along its own forward, in world units
    ExpectNear(t.position(), {1, 0, 0});
    t.Translate({0, 3, 0}, Space::World);
    ExpectNear(t.position(), {1, 3, 0});
    t.RotateAround({0, 3, 0}, {0, 1, 0}, 90.0f);
    ExpectNear(t.position(), {0, 3, -1});
    ExpectNear(t.forward(), {0, 0, -1});

    Transform& a = world.CreateObject("a", &parent).transform();
    Transform& b = world.CreateObject("b", &parent).transform();
    b.SetAsFirstSibling();
    t.SetAsLastSibling();
    EXPECT_EQ(parent.GetChild(0), &b);
    EXPECT_EQ(parent.GetChild(1), &a);
    EXPECT_EQ(parent.GetChild(2), &t);
}

}  // namespace
