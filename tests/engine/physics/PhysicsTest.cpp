#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

// Records the contact calls its object receives, with the physics step they came in.
class ContactLog final : public Component {
public:
    // A copy of what a callback was given, kept after the callback returns. Trigger calls leave
    // the velocity, contact count and normal at zero.
    struct Entry {
        std::string what;
        std::string other;
        uint64_t step;
        Vec3 relativeVelocity{0.0f};
        int contacts = 0;
        Vec3 normal{0.0f};
    };
    std::vector<Entry> entries;

    // Just the call names in order, so that a whole history can be compared at once.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back(e.what);
        return out;
    }

protected:
    void OnTriggerEnter(Collider& o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Add("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Add("TriggerExit", o); }
    // A lasting collision is not logged, only its start and end, so a box at rest for many steps
    // leaves one entry.
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", *c.collider, &c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", *c.collider, &c); }

private:
    // The collision is null for trigger calls, which bring nothing but the other collider. The
    // step comes from this object's own world, so entries of two logs in one world can be
    // compared.
    void Add(const char* what, Collider& other, const Collision* c = nullptr) {
        Entry e{what, other.name(), world().clock().physicsStepCount};
        if (c) {
            e.relativeVelocity = c->relativeVelocity;
            e.contacts = c->contactCount();
            // The contact list may be empty, and indexing it then would be undefined.
            if (!c->contacts.empty()) e.normal = c->contacts[0].normal;
        }
        entries.push_back(e);
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    // Declared after the world, which must exist before a system can be added to it.
    PhysicsWorld& physics = world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);

    // The position is in world space even when a parent is given, because it is set after the
    // object is created under that parent. A wheel placed at (1, 2, 0) under a cart at (0, 2, 0)
    // ends up with the local position (1, 0, 0). The collider is added before the optional body.
    SceneObject& Box(const std::string& name, const Vec3& position, const Vec3& size,
                     bool body = false, Transform* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent);
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().SetSize(size);
        if (body) o.AddComponent<Rigidbody>();
        return o;
    }
    // One unit thick and centred at -0.5, so its top is at y = 0 and a resting object's height is
    // its own half height.
    SceneObject& Ground() { return Box("ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)); }
    // Frames of 1/50 s: exactly one physics step each.
    void Steps(int n) { world.RunFrames(n, 0.02f); }
};

TEST_F(PhysicsTest, BodyFallsOntoStaticBoxAndRestsOnIt) {
    Ground();
    SceneObject& box = Box("box", Vec3(0, 3, 0), Vec3(1), true);
    auto& log = box.AddComponent<ContactLog>();
    // Four seconds, enough to fall, land and come to rest.
    Steps(200);

    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(box.GetComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
    // Exactly one entry: no bounce that breaks contact, and no second enter while resting.
    ASSERT_EQ(log.Kinds(), std::vector<std::string>{"CollisionEnter"});
    const auto& hit = log.entries[0];
    EXPECT_EQ(hit.other, "ground");
    // It fell about 2.5 units: the ground came at it at about sqrt(2 g h) from below.
    EXPECT_GT(hit.relativeVelocity.y, 6.0f);
    EXPECT_GT(hit.contacts, 0);
    EXPECT_GT(hit.normal.y, 0.9f);  // from the ground towards the box
}

TEST_F(PhysicsTest, ShapesRestAtTheHeightTheirSizeAndScaleGive) {
    // The collider comes from a function, so that it is added after the object's scale is set. The
    // resting height is that of the object's origin above the ground.
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add;
        float scale;
        float restingY;
    };
    // The heights follow from size times scale: the box gives 0.4 / 2 = 0.2, the sphere 0.3 * 2 =
    // 0.6, and the mesh box 3 / 2 = 1.5. With its centre one unit below the origin, the shifted
    // box rests at 1 + 0.5 = 1.5.
    const Case cases[] = {
        {"box", [](SceneObject& o) { o.AddComponent<BoxCollider>().SetSize(Vec3(1, 0.4f, 1)); },
         1.0f, 0.2f},
        {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>().SetRadius(0.3f); }, 2.0f,
         0.6f},
        {"upright capsule", [](SceneObject& o) { o.AddComponent<CapsuleCollider>(); }, 1.0f, 1.0f},
        {"lying capsule",
         [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             // Lying along z, the capsule rests on its side, so its radius alone sets the height.
             c.SetDirection(CapsuleDirection::Z);
             c.SetRadius(0.25f);
         },
         1.0f, 0.25f},
        {"raised centre",
         [](SceneObject& o) { o.AddComponent<BoxCollider>().SetCenter(Vec3(0, -1, 0)); }, 1.0f,
         1.5f},
        {"hull of a box mesh",
         [](SceneObject& o) {
             o.AddComponent<MeshCollider>().SetMesh(Mesh::Primitive(PrimitiveType::Box));
         },
         3.0f, 1.5f},
    };
    Ground();
    // Six objects three units apart, from x = -8 to x = 7, stay on the 20-unit ground, and the
    // tripled box still clears its neighbour.
    float x = -8.0f;
    std::vector<std::pair<const Case*, SceneObject*>> placed;
    for (const Case& c : cases) {
        SceneObject& o = world.CreateObject(c.name);
        o.transform().SetPosition(Vec3(x, 4, 0));
        o.transform().SetLocalScale(Vec3(c.scale));
        c.add(o);
        // Keeps the upright capsule from tipping over and the round shapes from rolling into the
        // others.
        o.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
        placed.emplace_back(&c, &o);
        x += 3.0f;
    }
    Steps(150);
    // All shapes fall together in one world, and the name in the message tells which one is off.
    for (auto [c, o] : placed)
        EXPECT_NEAR(o->transform().position().y, c->restingY, 0.03f) << c->name;
}

TEST_F(PhysicsTest, TriggerSeesEnterOneStayPerStepAndExitInOrder) {
    // The body crosses a static trigger, or the static trigger is moved onto a resting body.
    for (bool moveTrigger : {false, true}) {
        SCOPED_TRACE(moveTrigger ? "trigger moved onto body" : "body crosses trigger");
        // A world per variant, so the first variant's contacts cannot show up in the second.
        World w;
        auto& phys = w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        (void)phys;
        SceneObject& ground = w.CreateObject("ground");
        ground.transform().SetPosition(Vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vec3(40, 1, 40));
        SceneObject& body = w.CreateObject("body");
        body.transform().SetPosition(Vec3(moveTrigger ? 0.0f : -4.0f, 0.5f, 0));
        body.AddComponent<BoxCollider>();
        auto& rb = body.AddComponent<Rigidbody>();
        SceneObject& zone = w.CreateObject("zone");
        // The zone is two units wide and reaches from y = 0 to y = 2, so a body standing on the
        // ground passes through it. It starts out of reach in both variants.
        zone.transform().SetPosition(Vec3(moveTrigger ? 10.0f : 0.0f, 1, 0));
        auto& trigger = zone.AddComponent<BoxCollider>();
        trigger.SetSize(Vec3(2));
        trigger.SetIsTrigger(true);
        auto& bodyLog = body.AddComponent<ContactLog>();
        auto& zoneLog = zone.AddComponent<ContactLog>();

        w.RunFrames(150, 0.02f);  // settles, and falls asleep
        if (moveTrigger) {
            EXPECT_TRUE(rb.IsSleeping());
            // The body is asleep, so the overlap has to be noticed from the move of the static
            // trigger alone.
            zone.transform().SetPosition(Vec3(0, 1, 0));
            w.RunFrames(20, 0.02f);
            // Taking the zone away again has to produce the exit, also without any move of the
            // body.
            zone.transform().SetPosition(Vec3(10, 1, 0));
        } else {
            rb.SetVelocity(Vec3(4, 0, 0));
            rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
            // 150 steps of 0.02 s at 4 units per second carry the body 12 units, from x = -4 to
            // about 8, well past the zone.
            for (int i = 0; i < 150; ++i) {
                // The vertical speed is passed back unchanged, so gravity and the ground still
                // decide the height.
                rb.SetVelocity(Vec3(4, rb.velocity().y, 0));  // drives on against friction
                w.RunFrames(1, 0.02f);
            }
        }
        w.RunFrames(10, 0.02f);

        // Both sides must tell the same story, though only one of them has a Rigidbody.
        for (ContactLog* log : {&bodyLog, &zoneLog}) {
            std::vector<ContactLog::Entry> t;
            // The body also logs its collision with the ground, so entries that do not begin with
            // "Trigger" are left out.
            for (const auto& e : log->entries)
                if (e.what.rfind("Trigger", 0) == 0) t.push_back(e);
            // Enter, at least one stay and exit; the checks below index the list on that basis.
            ASSERT_GE(t.size(), 3u);
            EXPECT_EQ(t.front().what, "TriggerEnter");
            EXPECT_EQ(t.back().what, "TriggerExit");
            // Covers the entries between the first and the last, which have their own checks.
            for (size_t i = 1; i + 1 < t.size(); ++i) {
                EXPECT_EQ(t[i].what, "TriggerStay");
                EXPECT_EQ(t[i].step, t[i - 1].step + 1);  // one per physics step, none missed
            }
            // The exit comes in the step right after the last stay, with no gap and no shared
            // step.
            EXPECT_EQ(t.back().step, t[t.size() - 2].step + 1);
            EXPECT_EQ(t.front().other, log == &bodyLog ? "zone" : "body");
        }
        if (moveTrigger) {
            EXPECT_EQ(bodyLog.entries.front().what, "CollisionEnter");  // the ground, long ago
        }
    }
}

TEST_F(PhysicsTest, FrozenVerticalPositionHoldsHeightWhileHorizontalVelocityMoves) {
    SceneObject& o = world.CreateObject("car");
    o.transform().SetPosition(Vec3(0, 3, 0));
    o.AddComponent<BoxCollider>();
    auto& rb = o.AddComponent<Rigidbody>();
    // Flags combine: x and z stay free, while y and all rotation are held.
    rb.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    rb.SetVelocity(Vec3(2, 5, 0));  // the vertical part is dropped
    // One second at 2 units per second gives the 2 units expected in x.
    Steps(50);
    EXPECT_FLOAT_EQ(o.transform().position().y, 3.0f);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 0.01f);
    EXPECT_EQ(o.transform().rotation(), QuatIdentity());

    // Replaces the earlier set instead of adding to it, so rotation becomes free while position
    // locks.
    rb.SetConstraints(RigidbodyConstraints::FreezePosition);  // changed at run time
    rb.SetVelocity(Vec3(2, 0, 0));
    rb.SetAngularVelocity(Vec3(0, 1, 0));
    Steps(10);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 0.01f);
    // Ten steps at 1 radian per second turn it by 0.2 radians, about 11 degrees; 5 leaves room for
    // damping.
    EXPECT_GT(QuatAngle(o.transform().rotation(), QuatIdentity()), 5.0f);

    rb.SetConstraints(RigidbodyConstraints::None);
    // Half a second of free fall has to take it down more than one unit, from 3 to below 2.
    Steps(25);
    EXPECT_LT(o.transform().position().y, 2.0f);  // falls once free
}

// Walls stand at z = 3, 6 and 9 on one layer, with an object on another layer and a trigger beyond
// them. The box behind the origin must never be reported, and the box around the origin must be,
// though the sphere begins inside it.
TEST_F(PhysicsTest, SphereCastFindsEveryColliderInTheMaskAndHonoursTheTriggerSetting) {
    const int building = 6;
    for (int i = 1; i <= 3; ++i)
        Box("wall" + std::to_string(i), Vec3(0, 0, 3.0f * i), Vec3(1)).SetLayer(building);
    Box("other layer", Vec3(0, 0, 12), Vec3(1)).SetLayer(2);
    SceneObject& trigger = Box("trigger", Vec3(0, 0, 15), Vec3(1));
    trigger.SetLayer(building);
    trigger.GetComponent<BoxCollider>()->SetIsTrigger(true);
    Box("behind", Vec3(0, 0, -3), Vec3(1)).SetLayer(building);
    Box("at start", Vec3(0, 0, 0), Vec3(0.5f)).SetLayer(building);
    Steps(1);

    struct Case {
        int mask;
        bool hitTriggers;
        std::vector<std::string> names;  // sorted by distance
    };
    const Case cases[] = {
        {LayerBit(building), true, {"at start", "wall1", "wall2", "wall3", "trigger"}},
        {LayerBit(building), false, {"at start", "wall1", "wall2", "wall3"}},
        {AllLayers, true, {"at start", "wall1", "wall2", "wall3", "other layer", "trigger"}},
        {LayerBit(3), true, {}},
    };
    for (const Case& c : cases) {
        // The setting stays on the world until it is changed, so each case sets it again.
        physics.SetQueriesHitTriggers(c.hitTriggers);
        auto hits = physics.SphereCastAll(Vec3(0), 0.5f, Vec3(0, 0, 1), 20.0f, c.mask);
        std::vector<RaycastHit> sorted(hits.begin(), hits.end());
        // Sorting makes the comparison independent of the order in which hits are returned.
        std::sort(sorted.begin(), sorted.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        std::vector<std::string> names;
        for (const RaycastHit& h : sorted)
            names.push_back(h.collider->name());
        EXPECT_EQ(names, c.names) << "mask " << c.mask;
        for (const RaycastHit& h : sorted) {
            if (h.collider->name() == "at start") {
                // A collider that already overlaps the sphere at the start counts as a hit at
                // distance zero.
                EXPECT_EQ(h.distance, 0.0f);
            } else if (h.collider->name() == "wall2") {
                // The sphere's front meets the wall's face at z = 5.5 - 0.5.
                EXPECT_NEAR(h.distance, 5.0f, 0.05f);
                EXPECT_NEAR(h.point.z, 5.5f, 0.05f);
                // The normal points back towards the incoming sphere.
                EXPECT_NEAR(h.normal.z, -1.0f, 0.01f);
            }
        }
    }
    // Too short to reach the first wall.
    EXPECT_EQ(physics.SphereCastAll(Vec3(0, 0, 0.8f), 0.2f, Vec3(0, 0, 1), 1.0f).size(), 0u);
}

// Unlike the sphere cast, this returns one hit, so what is filtered out decides which collider is
// nearest. All boxes are one unit deep, so each distance is the centre's distance less 0.5: the
// near wall at z = 3 gives 2.5.
TEST_F(PhysicsTest, RaycastReportsTheNearestColliderItIsAllowedToSee) {
    const int building = 6;
    Box("wall", Vec3(0, 0, 6), Vec3(1)).SetLayer(building);
    Box("near wall", Vec3(0, 0, 3), Vec3(1)).SetLayer(building);
    Box("other layer", Vec3(0, 0, 1.5f), Vec3(1)).SetLayer(2);
    SceneObject& trigger = Box("trigger", Vec3(0, 0, 2), Vec3(1));
    trigger.SetLayer(building);
    trigger.GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Behind the origin: a body of two parts, nearest part first, with a static wall beyond.
    SceneObject& cart = world.CreateObject("cart");
    cart.transform().SetPosition(Vec3(0, 0, -3));
    Box("cart back", Vec3(0, 0, -4), Vec3(1), false, &cart.transform());
    Box("cart front", Vec3(0, 0, -2), Vec3(1), false, &cart.transform());
    cart.AddComponent<Rigidbody>().SetIsKinematic(true);
    Box("behind", Vec3(0, 0, -8), Vec3(1));
    Steps(1);

    struct Case {
        float dirZ, maxDistance;
        int mask;
        QueryTriggers triggers;
        // Ignore skips colliders that belong to a body, so the ray passes both cart parts and
        // reaches the static wall at 7.5.
        QueryBodies bodies;
        const char* name;  // nullptr: no hit
        float distance;
    };
    // The fifth case differs from the second in its reach alone: 2 units fall short of the wall
    // face at 2.5.
    const Case cases[] = {
        {1, 20, LayerBit(building), QueryTriggers::Collide, QueryBodies::Include, "trigger", 1.5f},
        {1, 20, LayerBit(building), QueryTriggers::Ignore, QueryBodies::Include, "near wall", 2.5f},
        {1, 20, AllLayers, QueryTriggers::Ignore, QueryBodies::Include, "other layer", 1.0f},
        {1, 20, LayerBit(3), QueryTriggers::Collide, QueryBodies::Include, nullptr, 0},
        {1, 2, LayerBit(building), QueryTriggers::Ignore, QueryBodies::Include, nullptr, 0},
        {-1, 20, AllLayers, QueryTriggers::Ignore, QueryBodies::Include, "cart front", 1.5f},
        {-1, 20, AllLayers, QueryTriggers::Ignore, QueryBodies::Ignore, "behind", 7.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "none") + " mask " + std::to_string(c.mask));
        RaycastHit hit;
        // The direction has length 2 on purpose. The distance must still be in world units: for
        // the near wall 2.5, where counting in multiples of the direction would give 1.25.
        const bool found = physics.Raycast(Vec3(0), Vec3(0, 0, 2 * c.dirZ), c.maxDistance, c.mask,
                                           hit, c.triggers, c.bodies);
        ASSERT_EQ(found, c.name != nullptr);
        // A miss leaves no hit to compare, so the case ends here.
        if (!found) continue;
        EXPECT_EQ(hit.collider->name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.dirZ * c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -c.dirZ, 1e-3f);
    }
    // The world's trigger setting applies unless the query says otherwise.
    physics.SetQueriesHitTriggers(false);
    RaycastHit hit;
    // Leaves out the trigger argument, so the world's setting applies and the trigger at 1.5 is
    // passed over.
    ASSERT_TRUE(physics.Raycast(Vec3(0), Vec3(0, 0, 1), 20, LayerBit(building), hit));
    EXPECT_EQ(hit.collider->name(), "near wall");
    // Started inside a box, the ray does not see it.
    ASSERT_TRUE(physics.Raycast(Vec3(0, 0, 3), Vec3(0, 0, 1), 20, LayerBit(building), hit));
    EXPECT_EQ(hit.collider->name(), "wall");
}

// An overlap query returns a count and writes the colliders into a buffer owned by the physics
// world. The next query overwrites it, so results must be used or copied before then.
TEST_F(PhysicsTest, OverlapsWriteIntoTheOneSharedBuffer) {
    Box("a", Vec3(0, 0, 0), Vec3(1));
    Box("b", Vec3(0, 0, -1.5f), Vec3(1));
    Box("far", Vec3(6, 0, 0), Vec3(1));
    SceneObject& rotated = Box("diagonal", Vec3(3.2f, 0, 3.2f), Vec3(1));
    (void)rotated;
    Steps(1);
    // Taken once before any query; later reads through this pointer depend on the buffer never
    // being moved.
    Collider* const* buffer = physics.overlapBuffer().data();

    // The sphere spans z from -1.25 to -0.25 and so cuts into both boxes, whose faces are at -1
    // and -0.5.
    int n = physics.OverlapSphere(Vec3(0, 0, -0.75f), 0.5f);
    ASSERT_EQ(n, 2);
    std::vector<std::string> names{buffer[0]->name(), buffer[1]->name()};
    // The order within the buffer is not part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    // A long thin box along the diagonal reaches "diagonal" only when turned 45 degrees.
    const Vec3 half(0.3f, 0.3f, 2.5f);
    // Unturned, the box covers x from 1.3 to 1.9 and falls between "a", which ends at 0.5, and
    // "diagonal", which begins at 2.7.
    EXPECT_EQ(physics.OverlapBox(Vec3(1.6f, 0, 1.6f), half, QuatIdentity()), 0);
    // Turned, it reaches 2.5 units each way along the diagonal, and both box centres are about
    // 2.26 away.
    n = physics.OverlapBox(Vec3(1.6f, 0, 1.6f), half, AngleAxis(45, Vec3(0, 1, 0)));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(physics.overlapBuffer().data(), buffer);  // the same storage, overwritten
    names = {buffer[0]->name(), buffer[1]->name()};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "diagonal"}));

    // More colliders than the buffer holds: it fills up and stops.
    for (int i = 0; i < 140; ++i)
        Box("crowd", Vec3(0, 20 + 0.01f * i, 0), Vec3(1));
    // All 140 boxes lie within reach of the sphere, so the count is cut off at the buffer's size.
    // No step has run since they were created: queries see new colliders at once.
    EXPECT_EQ(physics.OverlapSphere(Vec3(0, 20.5f, 0), 1.0f), PhysicsWorld::OverlapBufferSize);
}

// Builds two bars and a ball hinged end to end, lets them swing, yanks the ball and measures how
// far the joints come apart.
TEST_F(PhysicsTest, BodyOnAChainOfThreeJointsSwingsAndStaysAttachedAfterAHardPull) {
    const Vec3 pivot(0, 10, 0);
    // Carries the body of the preceding link into the next turn of the loop; null on the first,
    // which ties that link to a fixed point in the world.
    Rigidbody* previous = nullptr;
    std::vector<SceneObject*> chain;
    for (int i = 1; i <= 3; ++i) {
        const bool ball = i == 3;
        SceneObject& link = world.CreateObject(ball ? "ball" : "link");
        // Links are bars one unit long hinged at their ends; it all starts level, so it swings.
        link.transform().SetPosition(pivot + Vec3(i - 0.5f, 0, 0));
        if (ball)
            link.AddComponent<SphereCollider>().SetRadius(0.4f);
        else
            link.AddComponent<BoxCollider>().SetSize(Vec3(1, 0.2f, 0.2f));
        auto& rb = link.AddComponent<Rigidbody>();
        rb.SetMass(ball ? 5.0f : 1.0f);
        auto& joint = link.AddComponent<BallJoint>();
        // The anchor is in the link's own space: half a unit back from its centre, where the
        // preceding link ends.
        joint.SetAnchor(Vec3(-0.5f, 0, 0));
        joint.SetConnectedBody(previous);  // the first hangs on the world point
        previous = &rb;
        chain.push_back(&link);
    }
    // Distances between the joint points: pivot to first bar's near end, and so on.
    auto linkLengths = [&] {
        std::vector<float> d;
        Vec3 from = pivot;
        for (SceneObject* o : chain) {
            const Transform& t = o->transform();
            d.push_back(glm::distance(from, t.TransformPoint(Vec3(-0.5f, 0, 0))));
            from = t.TransformPoint(Vec3(0.5f, 0, 0));
        }
        return d;
    };
    Steps(25);
    // One per joint, including the one tied to the world instead of a body.
    EXPECT_EQ(physics.bulletConstraintCount(), 3);
    const Vec3 ball = chain[2]->transform().position();
    EXPECT_LT(ball.y, 9.0f);  // swung down
    // The ball started level at x = 2.5, so swinging down has to bring it closer to the pivot.
    EXPECT_LT(ball.x, 2.5f);
    for (float d : linkLengths())
        EXPECT_NEAR(d, 0.0f, 0.05f);

    // A hard yank: the ball is thrown at 20 units per second; the links stretch a little, then
    // pull it back onto its circle.
    chain[2]->GetComponent<Rigidbody>()->AddForce(Vec3(0, -15, 13), ForceMode::VelocityChange);
    // Keeps the largest gap over all steps, since a stretch may last just a moment and be gone at
    // the end.
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        for (float d : linkLengths())
            worst = std::max(worst, d);
    }
    EXPECT_LT(worst, 0.3f);
    // Drag takes the energy out of the swing, so the last check can use a tighter limit than the
    // one during the motion.
    for (auto* o : chain)
        o->GetComponent<Rigidbody>()->SetDrag(1.0f);
    Steps(250);
    for (float d : linkLengths())
        EXPECT_NEAR(d, 0.0f, 0.02f);

    // The links go from the top down, so each body is destroyed while the next link's joint still
    // refers to it.
    world.Destroy(*chain[0]);
    world.Destroy(*chain[1]);
    world.Destroy(*chain[2]);
    // Destroyed objects last until the frame ends, so the counts are read after one more.
    Steps(1);
    EXPECT_EQ(physics.bulletConstraintCount(), 0);
    EXPECT_EQ(physics.bulletObjectCount(), 0);
}

// A joint that leaves frees its Bullet side for the next one: neither may act on the other's.
TEST_F(PhysicsTest, JointsThatLeaveAndComeBackKeepTheirOwnConstraint) {
    std::vector<BallJoint*> joints;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = world.CreateObject("hanging");
        o.transform().SetPosition(Vec3(3.0f * i, 5, 0));
        o.AddComponent<SphereCollider>();
        o.AddComponent<Rigidbody>();
        joints.push_back(&o.AddComponent<BallJoint>());
        joints.back()->SetAnchor(Vec3(0, 1, 0));
    }
    auto connected = [&] {
        std::string s;
        for (const BallJoint* j : joints)
            s += j->connected() ? '1' : '0';
        return s;
    };
    Steps(1);
    EXPECT_EQ(connected(), "111");
    joints[0]->SetEnabled(false);
    joints[1]->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(connected(), "001");
    EXPECT_EQ(physics.bulletConstraintCount(), 1);
    joints[1]->SetEnabled(true);  // takes a freed record
    Steps(1);
    EXPECT_EQ(connected(), "011");
    joints[2]->SetEnabled(false);
    EXPECT_EQ(connected(), "010");
    joints[0]->SetEnabled(true);
    joints[2]->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(connected(), "111");
    EXPECT_EQ(physics.bulletConstraintCount(), 3);
    // Each still holds its own body up at its own anchor.
    Steps(50);
    for (const BallJoint* j : joints)
        EXPECT_NEAR(j->transform().position().y, 5.0f, 0.05f);
}

// Sets its body's velocity every physics step, as a driven vehicle does.
class Driver final : public Component {
public:
    Vec3 velocity{0.0f};

protected:
    void PhysicsStep() override {
        if (auto* rb = GetComponent<Rigidbody>()) rb->SetVelocity(velocity);
    }
};

// A rope between a driven body and a ball held behind a wall: the driven body is held back and
// the anchors never part past the limit; within the limit the rope costs nothing.
TEST_F(PhysicsTest, ADistanceLimitHoldsAgainstADrivenBodyAndLetsSlackBe) {
    physics.SetGravity(Vec3(0.0f));
    SceneObject& truck = Box("truck", Vec3(0, 0.5f, 0), Vec3(2, 1, 3), true);
    auto& truckBody = *truck.GetComponent<Rigidbody>();
    truckBody.SetMass(20.0f);
    truckBody.SetConstraints(RigidbodyConstraints::FreezePositionY |
                             RigidbodyConstraints::FreezeRotation);
    auto& driver = truck.AddComponent<Driver>();
    SceneObject& ball = world.CreateObject("ball");
    ball.transform().SetPosition(Vec3(0, 0.5f, -3.0f));
    ball.AddComponent<SphereCollider>().SetRadius(0.5f);
    ball.AddComponent<Rigidbody>().SetMass(3.0f);
    auto& limit = ball.AddComponent<DistanceLimit>();
    limit.SetConnectedBody(&truckBody);
    limit.SetConnectedAnchor(Vec3(0, 0.5f, 0));
    limit.SetMaxDistance(4.0f);

    // Slack: the ball drifts towards the truck and past it untouched.
    ball.GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 0, 1.0f));
    Steps(50);
    EXPECT_NEAR(ball.GetComponent<Rigidbody>()->velocity().z, 1.0f, 1e-3f);
    EXPECT_NEAR(ball.transform().position().z, -2.0f, 0.01f);
    ball.GetComponent<Rigidbody>()->SetVelocity(Vec3(0.0f));

    // A wall just north of the ball, and the truck driven north at 8 units a second.
    Box("wall", Vec3(0, 1.5f, -1.3f), Vec3(6, 3, 0.2f));
    driver.velocity = Vec3(0, 0, 8.0f);
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        worst = std::max(worst, limit.CurrentDistance());
    }
    EXPECT_LE(worst, 4.0f * (1.0f + DistanceLimit::Tolerance) + 1e-3f);
    EXPECT_LT(ball.transform().position().z, -1.3f) << "the ball stays behind the wall";
    EXPECT_LT(truck.transform().position().z, 4.0f) << "the truck is held back";

    // Off the wall's end the ball is dragged along at the limit.
    ball.transform().SetPosition(Vec3(5.0f, 0.5f, ball.transform().position().z));
    truck.transform().SetPosition(Vec3(5.0f, 0.5f, truck.transform().position().z));
    Steps(100);
    EXPECT_NEAR(limit.CurrentDistance(), 4.0f, 4.0f * DistanceLimit::Tolerance + 1e-3f);
    EXPECT_GT(ball.transform().position().z, 5.0f) << "it followed";

    // Without the connected body there is nothing to hold.
    world.Destroy(truck);
    Steps(2);
    EXPECT_EQ(limit.CurrentDistance(), 0.0f);
}

// Ends a trigger contact in four ways other than moving apart, and checks that neither side is
// called in the steps that follow.
TEST_F(PhysicsTest, LeavingTheWorldEndsContactsWithoutLaterCalls) {
    enum class Leave { DeactivateZone, DeactivateBody, DisableCollider, DestroyZone };
    for (Leave how : {Leave::DeactivateZone, Leave::DeactivateBody, Leave::DisableCollider,
                      Leave::DestroyZone}) {
        SCOPED_TRACE(static_cast<int>(how));
        World w;
        auto& phys = w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        SceneObject& zone = w.CreateObject("zone");
        auto& trigger = zone.AddComponent<BoxCollider>();
        trigger.SetSize(Vec3(4));
        trigger.SetIsTrigger(true);
        SceneObject& body = w.CreateObject("body");
        body.AddComponent<SphereCollider>();
        // Without gravity the body stays at the origin, inside the four-unit zone.
        body.AddComponent<Rigidbody>().SetUseGravity(false);
        auto& zoneLog = zone.AddComponent<ContactLog>();
        auto& bodyLog = body.AddComponent<ContactLog>();
        w.RunFrames(5, 0.02f);
        ASSERT_EQ(zoneLog.entries.size(), 5u);  // enter, then four stays
        // One object for the static zone and one for the body.
        EXPECT_EQ(phys.bulletObjectCount(), 2);

        switch (how) {
            case Leave::DeactivateZone:
                zone.SetActive(false);
                break;
            case Leave::DeactivateBody:
                body.SetActive(false);
                break;
            case Leave::DisableCollider:
                trigger.SetEnabled(false);
                break;
            case Leave::DestroyZone:
                w.Destroy(zone);
                break;
        }
        if (how == Leave::DestroyZone) w.RunFrames(1, 0.02f);  // it exists until the frame ends
        // The zone's log is destroyed along with the zone, so its reference must not be read in
        // that case.
        const size_t zoneCalls = how == Leave::DestroyZone ? 0 : zoneLog.entries.size();
        // Counted after the change, so calls made during the change itself are allowed; the five
        // steps below must add none.
        const size_t bodyCalls = bodyLog.entries.size();
        w.RunFrames(5, 0.02f);
        if (how != Leave::DestroyZone) {  // a destroyed zone's log is gone with it
            EXPECT_EQ(zoneLog.entries.size(), zoneCalls);
        }
        EXPECT_EQ(bodyLog.entries.size(), bodyCalls);
        // Whichever side left, its object is out of the simulation and the other one stays.
        EXPECT_EQ(phys.bulletObjectCount(), 1);

        if (how == Leave::DestroyZone) continue;
        // Coming back is a new contact.
        zone.SetActive(true);
        // Everything is switched back on whichever part was off; turning on what is already on
        // changes nothing here.
        body.SetActive(true);
        trigger.SetEnabled(true);
        w.RunFrames(1, 0.02f);
        // An enter and not a stay: the earlier contact must have been forgotten, not merely
        // paused.
        EXPECT_EQ(zoneLog.entries.back().what, "TriggerEnter");
        EXPECT_EQ(bodyLog.entries.back().what, "TriggerEnter");
    }
}

// Pairs that tell no one are not followed; a listener that joins while a pair touches meets it
// afresh: an enter at the next step, then stays and the exit as usual.
TEST_F(PhysicsTest, AListenerJoiningATouchingPairMeetsItAtTheNextStep) {
    enum class Where { OnTheTrigger, OnTheBodyOfAChildCollider };
    for (Where where : {Where::OnTheTrigger, Where::OnTheBodyOfAChildCollider}) {
        SCOPED_TRACE(static_cast<int>(where));
        World w;
        w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        SceneObject& zone = w.CreateObject("zone");
        auto& trigger = zone.AddComponent<BoxCollider>();
        trigger.SetSize(Vec3(4));
        trigger.SetIsTrigger(true);
        SceneObject& body = w.CreateObject("body");
        auto& rb = body.AddComponent<Rigidbody>();
        rb.SetUseGravity(false);
        SceneObject& part = w.CreateObject("part", &body.transform());
        part.AddComponent<SphereCollider>();
        w.RunFrames(3, 0.02f);

        SceneObject& listener = where == Where::OnTheTrigger ? zone : body;
        auto& log = listener.AddComponent<ContactLog>();
        w.RunFrames(3, 0.02f);
        body.transform().SetPosition(Vec3(0, 10, 0));
        w.RunFrames(2, 0.02f);
        EXPECT_EQ(log.Kinds(), (std::vector<std::string>{"TriggerEnter", "TriggerStay",
                                                         "TriggerStay", "TriggerExit"}));
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries[0].step, 4u);
        EXPECT_EQ(log.entries[0].other, where == Where::OnTheTrigger ? "part" : "zone");
    }
}

// A collider below a body reports its contact twice: to its own object, and to the object that
// holds the Rigidbody.
TEST_F(PhysicsTest, CollidersUnderOneBodyFormOneCompoundAndCallBothObjects) {
    Ground();
    SceneObject& cart = world.CreateObject("cart");
    cart.transform().SetPosition(Vec3(0, 2, 0));
    // The cart has no collider of its own, so whatever it logs comes from its wheels.
    auto& cartLog = cart.AddComponent<ContactLog>();
    std::vector<ContactLog*> wheelLogs;
    for (float x : {-1.0f, 1.0f}) {
        SceneObject& wheel = Box("wheel", Vec3(x, 2, 0), Vec3(0.5f), false, &cart.transform());
        wheelLogs.push_back(&wheel.AddComponent<ContactLog>());
    }
    // Added last: the colliders made static a moment ago join it.
    cart.AddComponent<Rigidbody>();
    Steps(150);

    // The wheels are 0.5 high and level with the cart's origin, so it rests at half of that.
    EXPECT_NEAR(cart.transform().position().y, 0.25f, 0.03f);
    EXPECT_LT(QuatAngle(cart.transform().rotation(), QuatIdentity()), 2.0f);  // lands level
    EXPECT_EQ(physics.bulletObjectCount(), 2);                                // ground + one body
    // One enter per wheel reaches the cart, while each wheel hears just of its own.
    EXPECT_EQ(cartLog.Kinds(), (std::vector<std::string>{"CollisionEnter", "CollisionEnter"}));
    for (ContactLog* log : wheelLogs)
        EXPECT_EQ(log->Kinds(), std::vector<std::string>{"CollisionEnter"});
}

// The rock has no body, so its collider must follow when the parent's transform moves.
TEST_F(PhysicsTest, StaticCollidersFollowTheirTransform) {
    SceneObject& island = world.CreateObject("island");
    Box("rock", Vec3(0), Vec3(1), false, &island.transform());
    Steps(1);
    for (int i = 1; i <= 100; ++i) {  // slides 200 units, as a tween would
        // Two units per step is twice the rock's width, so consecutive positions do not overlap.
        island.transform().SetPosition(Vec3(2.0f * i, 0, 0));
        Steps(1);
    }
    // Nothing may remain at the starting place, and the next query must find exactly one rock at
    // the new one.
    EXPECT_EQ(physics.OverlapSphere(Vec3(0), 0.5f), 0);
    ASSERT_EQ(physics.OverlapSphere(Vec3(200, 0, 0), 0.5f), 1);
    EXPECT_EQ(physics.overlapBuffer()[0]->name(), "rock");
}

// The object count shows the merge: two while the rock is static, one when it belongs to the
// cart's body, and two again after it leaves.
TEST_F(PhysicsTest, ReparentedColliderJoinsTheBodyAndLeavesItAgain) {
    SceneObject& rock = Box("rock", Vec3(5, 0, 0), Vec3(1));
    SceneObject& cart = Box("cart", Vec3(0, 0, 0), Vec3(1), true);
    cart.GetComponent<Rigidbody>()->SetUseGravity(false);
    Steps(1);
    EXPECT_EQ(physics.bulletObjectCount(), 2);
    EXPECT_EQ(rock.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);

    // Reparenting keeps the rock at its world position, five units to the side of the cart, as the
    // later query confirms.
    rock.transform().SetParent(&cart.transform());
    Steps(1);
    EXPECT_EQ(physics.bulletObjectCount(), 1);  // one compound body
    EXPECT_EQ(rock.GetComponent<BoxCollider>()->attachedRigidbody(),
              cart.GetComponent<Rigidbody>());
    cart.GetComponent<Rigidbody>()->SetVelocity(Vec3(0, 0, 1));
    // One second at 1 unit per second, which must carry the rock along to z = 1.
    Steps(50);
    EXPECT_NEAR(rock.transform().position().z, 1.0f, 0.01f);
    // Asks the physics side too: the compound has to hold the rock's shape at the same place as
    // its transform.
    ASSERT_EQ(physics.OverlapSphere(Vec3(5, 0, 1), 0.1f), 1);
    EXPECT_EQ(physics.overlapBuffer()[0]->name(), "rock");

    rock.transform().SetParent(nullptr);
    Steps(1);
    EXPECT_EQ(physics.bulletObjectCount(), 2);
    EXPECT_EQ(rock.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

// A kinematic body takes its position from the transform instead of from forces, yet still pushes
// dynamic bodies out of its way.
TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformPushesAndFallsOnceDynamic) {
    Ground();
    SceneObject& pusher = Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), true);
    auto& rb = *pusher.GetComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    SceneObject& crate = Box("crate", Vec3(0, 0.5f, 0), Vec3(1), true);
    Steps(10);
    EXPECT_EQ(pusher.transform().position(), Vec3(-3, 0.5f, 0));  // gravity does not move it
    for (int i = 1; i <= 100; ++i) {
        // The pusher ends at x = 1. With both boxes one unit wide, the crate's centre has to be
        // about 2 or further by then.
        pusher.transform().SetPosition(Vec3(-3.0f + 0.04f * i, 0.5f, 0));  // 2 units per second
        Steps(1);
    }
    EXPECT_GT(crate.transform().position().x, 1.5f);  // pushed ahead of it

    // Lifted clear of the crate but still above the ground, so that it has something to land on.
    pusher.transform().SetPosition(Vec3(-6, 3, 0));
    Steps(1);
    // From here gravity acts on it, starting from the place its transform last gave it.
    rb.SetIsKinematic(false);
    Steps(60);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 0.03f);
}

// Creates a body at x = -20 and moves it to x = 20 before any step has run, so the body must be
// simulated from the new place and not from the one where it was created.
TEST_F(PhysicsTest, BodyMovedBeforeItsFirstStepMeetsTheTriggerAtItsNewPlace) {
    struct Case {
        bool kinematic;
        bool onChild;
        Vec3 offset;  // the child's local position, or the own collider's centre
    };
    // The offset either moves the child or shifts the collider's own centre, the two ways a box
    // can lie away from the body's origin.
    const Case cases[] = {
        {true, false, Vec3(0)},         {true, false, Vec3(0, 0, 1.5f)}, {true, true, Vec3(0)},
        {true, true, Vec3(0, 0, 1.5f)}, {false, true, Vec3(0, 0, 1.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kinematic ? "kinematic" : "dynamic") +
                     (c.onChild ? " child" : " own") + " offset z " + std::to_string(c.offset.z));
        World w;
        auto& phys = w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        SceneObject& zone = w.CreateObject("zone");
        zone.transform().SetPosition(Vec3(20, 0, 0));
        auto& trigger = zone.AddComponent<BoxCollider>();
        // The zone reaches 2 units each way, so a unit box offset by 1.5 in z still overlaps it.
        trigger.SetSize(Vec3(4));
        trigger.SetIsTrigger(true);
        auto& zoneLog = zone.AddComponent<ContactLog>();

        SceneObject& root = w.CreateObject("body");
        root.transform().SetPosition(Vec3(-20, 0, 0));
        auto& rb = root.AddComponent<Rigidbody>();
        rb.SetIsKinematic(c.kinematic);
        rb.SetUseGravity(false);
        if (c.onChild) {
            SceneObject& part = w.CreateObject("part", &root.transform());
            part.transform().SetLocalPosition(c.offset);
            part.AddComponent<BoxCollider>();
        } else {
            root.AddComponent<BoxCollider>().SetCenter(c.offset);
        }
        // The late move: body and collider already exist, but no step has seen them.
        root.transform().SetPosition(Vec3(20, 0, 0));
        w.RunFrames(2, 0.02f);

        // Entered in the first step, not one late.
        EXPECT_EQ(zoneLog.Kinds(), (std::vector<std::string>{"TriggerEnter", "TriggerStay"}));
        // The box is where its transform says, and nowhere else.
        const Vec3 at = Vec3(20, 0, 0) + c.offset;
        // Triggers are ignored because the zone covers this spot too and would raise the count to
        // 2.
        EXPECT_EQ(phys.OverlapSphere(at, 0.1f, AllLayers, QueryTriggers::Ignore), 1);
        // x = 60 is where the box would be if the 40-unit move were applied twice.
        EXPECT_EQ(phys.OverlapSphere(at + Vec3(40, 0, 0), 0.1f), 0);
    }
}

// A box on layer 4 drops onto ground on layer 3, so whether it lands depends on that one pair.
TEST_F(PhysicsTest, LayerCollisionMatrixDecidesWhatTouches) {
    struct Case {
        std::vector<LayerPair> ignored;
        bool restsOnGround;
    };
    // Only {3, 4} names both layers involved. {4, 5} shares one of them and {3, 3} pairs the
    // ground's layer with itself, so the box still lands in those cases.
    const Case cases[] = {{{}, true}, {{{3, 4}}, false}, {{{4, 5}}, true}, {{{3, 3}}, true}};
    for (const Case& c : cases) {
        World w;
        auto& phys = w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        LayerCollisionMatrix matrix;
        matrix.ignoredPairs = c.ignored;
        phys.ApplyLayerCollisionMatrix(matrix);
        SceneObject& ground = w.CreateObject("ground");
        ground.transform().SetPosition(Vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vec3(10, 1, 10));
        ground.SetLayer(3);
        SceneObject& box = w.CreateObject("box");
        box.transform().SetPosition(Vec3(0, 1, 0));
        box.SetLayer(4);
        box.AddComponent<BoxCollider>();
        box.AddComponent<Rigidbody>();
        w.RunFrames(60, 0.02f);
        // A landed box has its centre near 0.5; one that falls through is far below zero after 1.2
        // s.
        EXPECT_EQ(box.transform().position().y > 0.0f, c.restsOnGround) << c.ignored.size();
        // Asked in the opposite order to the ignored pair, because the relation has no direction.
        EXPECT_EQ(phys.GetIgnoreLayerCollision(4, 3), !c.restsOnGround);
    }
}

TEST_F(PhysicsTest, ClonesGetTheirOwnBodiesWithTheSameSettings) {
    Ground();
    SceneObject& loot = Box("loot", Vec3(0, 1, 0), Vec3(0.5f), true);
    auto& rb = *loot.GetComponent<Rigidbody>();
    // Changed before cloning, so the clone has to copy the current settings and not start from
    // defaults.
    rb.SetMass(3.0f);
    rb.SetDrag(0.5f);
    SceneObject& clone = world.Instantiate(loot, Vec3(3, 2, 0), QuatIdentity());
    auto* copy = clone.GetComponent<Rigidbody>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mass(), 3.0f);
    EXPECT_EQ(copy->drag(), 0.5f);
    // Settings are copied but the simulated body is not shared, or moving one object would move
    // the other.
    EXPECT_NE(copy->bulletBody(), rb.bulletBody());
    EXPECT_EQ(clone.GetComponent<BoxCollider>()->size(), Vec3(0.5f));
    Steps(100);
    EXPECT_NEAR(clone.transform().position().y, 0.25f, 0.03f);
    EXPECT_NEAR(clone.transform().position().x, 3.0f, 0.05f);
    // The ground, the original and the clone.
    EXPECT_EQ(physics.bulletObjectCount(), 3);
}

}  // namespace

namespace {

// Places two overlapping boxes of different kinds and checks the first call the first one
// receives.
TEST(PhysicsPairsTest, WhichPairsMeetFollowsBodiesAndTriggers) {
    enum Kind { Static, StaticTrigger, Kinematic, KinematicTrigger, Dynamic };
    struct Case {
        Kind a, b;
        const char* first;  // first call on a's object, "" for none
    };
    // The rule behind the table: a trigger contact needs a Rigidbody on at least one side,
    // kinematic or not, while a solid collision needs a dynamic body. Two kinematic solids
    // therefore pass through each other silently.
    const Case cases[] = {
        {Static, StaticTrigger, ""},
        {StaticTrigger, StaticTrigger, ""},
        {Static, Kinematic, ""},
        {Kinematic, Kinematic, ""},
        {StaticTrigger, Kinematic, "TriggerEnter"},
        {KinematicTrigger, Static, "TriggerEnter"},
        {Kinematic, Dynamic, "CollisionEnter"},
        {Static, Dynamic, "CollisionEnter"},
        {StaticTrigger, Dynamic, "TriggerEnter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " with " + std::to_string(c.b));
        World w;
        w.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        // Builds one box of the given kind. The two static kinds get no Rigidbody, and a dynamic
        // one ignores gravity so that it does not drop out of contact.
        auto make = [&](Kind k, const char* name, float x) -> SceneObject& {
            SceneObject& o = w.CreateObject(name);
            o.transform().SetPosition(Vec3(x, 0, 0));
            o.AddComponent<BoxCollider>().SetIsTrigger(k == StaticTrigger || k == KinematicTrigger);
            if (k == Kinematic || k == KinematicTrigger)
                o.AddComponent<Rigidbody>().SetIsKinematic(true);
            if (k == Dynamic) o.AddComponent<Rigidbody>().SetUseGravity(false);
            return o;
        };
        auto& log = make(c.a, "a", 0.0f).AddComponent<ContactLog>();
        // Unit boxes 0.8 apart overlap by 0.2 from the very first step.
        make(c.b, "b", 0.8f);
        w.RunFrames(2, 0.02f);
        // An empty log becomes an empty string, so the silent pairs go through the same
        // comparison.
        EXPECT_EQ(log.entries.empty() ? std::string() : log.entries[0].what, c.first);
    }
}

// Forces in the body's own axes and at a point, torques, kinematic moves and sleep, without
// gravity so that only the call under test moves the body.
TEST_F(PhysicsTest, RelativeForcesTorquesPointForcesKinematicMovesAndSleep) {
    physics.SetGravity(Vec3(0.0f));
    SceneObject& turned = Box("turned", Vec3(0), Vec3(1), true);
    turned.transform().SetEulerAngles({0, 90, 0});  // its +z is the world's +x
    Rigidbody& a = *turned.GetComponent<Rigidbody>();
    Steps(1);  // the body's own pose is Bullet's, taken over from the transform at a step
    a.AddRelativeForce({0, 0, 2}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(a.velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(a.velocity().z, 0.0f, 1e-3f);

    Rigidbody& b = *Box("spun", Vec3(10, 0, 0), Vec3(1), true).GetComponent<Rigidbody>();
    b.SetAngularDrag(0.0f);
    b.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(b.angularVelocity().y, 3.0f, 1e-2f);

    // Off the centre, a push moves the body and turns it.
    Rigidbody& c = *Box("pushed", Vec3(20, 0, 0), Vec3(1), true).GetComponent<Rigidbody>();
    c.SetAngularDrag(0.0f);
    c.AddForceAtPosition({0, 0, 1}, {21, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_GT(c.velocity().z, 0.5f);
    EXPECT_LT(c.angularVelocity().y, -0.1f) << "a push on +x towards +z turns it about -y";

    Rigidbody& k = *Box("kinematic", Vec3(30, 0, 0), Vec3(1), true).GetComponent<Rigidbody>();
    k.SetIsKinematic(true);
    Steps(1);
    k.MovePosition({30, 2, 0});
    k.MoveRotation(EulerToQuat({0, 45, 0}));
    Steps(1);
    EXPECT_LT(glm::distance(k.transform().position(), Vec3(30, 2, 0)), 1e-3f);
    EXPECT_LT(QuatAngle(k.transform().rotation(), EulerToQuat({0, 45, 0})), 0.01f);

    a.Sleep();
    EXPECT_TRUE(a.IsSleeping());
    a.WakeUp();
    EXPECT_FALSE(a.IsSleeping());
}

}  // namespace

// Bodies join Bullet once, at the first step or query after they wake: by then they carry their
// collider's shape and stand where their transform was last put, not where they woke.
TEST_F(PhysicsTest, ABodyEntersWithItsShapeWhereItWasPlacedLast) {
    Ground();
    SceneObject& marker = Box("marker", Vec3(5, 0.5f, 0), Vec3(1), false);
    auto& log = marker.AddComponent<ContactLog>();
    SceneObject& moved = Box("moved", Vec3(5, 0.5f, 0), Vec3(1), true);  // wakes in the marker
    moved.transform().SetPosition({-5, 0.5f, 0});
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({-5, 5, 0}, {0, -1, 0}, 10.0f, AllLayers, hit));
    EXPECT_EQ(hit.collider->name(), "moved") << "a query before the first step sees its shape";
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_EQ(physics.bulletObjectCount(), 3);  // ground, marker, body
    Steps(5);
    EXPECT_TRUE(log.entries.empty()) << "it never touched the place it woke at";
    EXPECT_NEAR(moved.transform().position().x, -5.0f, 1e-4f);
    EXPECT_NEAR(moved.transform().position().y, 0.5f, 0.02f) << "it rests on the ground";
}

namespace {

// Counts the open contacts of its object's collider with each other collider: an enter opens
// one, an exit closes it. A pair is never open twice, nor closed before it opened.
class PairBalance final : public Component {
public:
    std::vector<std::string> faults;
    int open() const {
        int n = 0;
        for (const auto& [other, count] : _open)
            n += count;
        return n;
    }

protected:
    void OnTriggerEnter(Collider& o) override { Open(&o, "trigger"); }
    void OnTriggerExit(Collider& o) override { Close(&o, "trigger"); }
    void OnCollisionEnter(const Collision& c) override { Open(c.collider, "collision"); }
    void OnCollisionExit(const Collision& c) override { Close(c.collider, "collision"); }

private:
    void Open(const Collider* other, const char* kind) {
        if (++_open[other] > 1) faults.push_back(std::string(kind) + " entered twice");
    }
    void Close(const Collider* other, const char* kind) {
        if (--_open[other] < 0) faults.push_back(std::string(kind) + " exited unentered");
    }
    std::map<const Collider*, int> _open;
};

}  // namespace

// Contacts reported only as they change still pair every enter with one exit through what
// changes Bullet's manifolds: landings, bodies thrown up, a compound body growing a collider, a
// layer that stops meeting the ground, a trigger crossed, fast bodies that Bullet sweeps ahead,
// and at last everything pulled apart.
TEST_F(PhysicsTest, EveryContactThatOpensClosesOnceThroughAHeapOfChanges) {
    physics.IgnoreLayerCollision(3, 0);
    Ground();
    SceneObject& zone = Box("zone", Vec3(0, 1, 0), Vec3(3, 2, 3));
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);
    std::vector<SceneObject*> bodies;
    std::vector<PairBalance*> logs;
    for (int i = 0; i < 30; ++i) {
        const Vec3 at(static_cast<float>(i % 6) * 1.1f - 3.0f, 1.0f + static_cast<float>(i / 6),
                      static_cast<float>(i % 4) * 0.3f);
        SceneObject& o = Box("box" + std::to_string(i), at, Vec3(1), true);
        bodies.push_back(&o);
        logs.push_back(&o.AddComponent<PairBalance>());
    }
    // A compound body: its colliders on children, each child with its own log.
    SceneObject& compound = world.CreateObject("compound");
    compound.transform().SetPosition(Vec3(4, 3, 4));
    compound.AddComponent<Rigidbody>();
    for (int k = 0; k < 2; ++k) {
        SceneObject& part = Box("part" + std::to_string(k), Vec3(4.0f + k, 3, 4), Vec3(1), false,
                                &compound.transform());
        logs.push_back(&part.AddComponent<PairBalance>());
    }
    Steps(60);
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i]->GetComponent<Rigidbody>()->SetVelocity(
            Vec3(0, 2.0f + static_cast<float>(i % 5), i < 4 ? 40.0f : 0.0f));
    Steps(20);
    SceneObject& late = Box("late", Vec3(4, 3, 5), Vec3(1), false, &compound.transform());
    logs.push_back(&late.AddComponent<PairBalance>());
    bodies[5]->SetLayer(3);        // falls through the ground
    for (int i = 0; i < 3; ++i) {  // fast enough to be swept ahead
        bodies[10 + i]->transform().SetPosition(Vec3(-6.0f + i * 2.0f, 6, -6));
        bodies[10 + i]->GetComponent<Rigidbody>()->SetVelocity(Vec3(0, -80, 0));
    }
    Steps(60);
    // Pulled far apart, in the air and still: every contact has ended.
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->transform().SetPosition(Vec3(static_cast<float>(i) * 10.0f, 100, 0));
        auto* rb = bodies[i]->GetComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(Vec3(0));
    }
    compound.transform().SetPosition(Vec3(-50, 100, 0));
    compound.GetComponent<Rigidbody>()->SetUseGravity(false);
    compound.GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
    Steps(3);
    for (PairBalance* log : logs) {
        SCOPED_TRACE(log->sceneObject().name());
        EXPECT_TRUE(log->faults.empty()) << log->faults.front();
        EXPECT_EQ(log->open(), 0);
    }
}
