#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Mesh.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/Obstacle.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/Layers.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/GameScene.h"

using engine::SceneObject;
using engine::Vec3;

namespace {

// Unscaled time keeps advancing at time scale 0, which the burial test relies on.
double RealNow(engine::World& w) {
    return w.clock().unscaledTime;
}

// Steps frames until `done` holds (at most `limit` seconds) and gives the real time it took.
double RunUntil(engine::World& w, const std::function<bool()>& done, double limit = 10.0) {
    // The condition is checked before each frame, so the result is exact to about one frame.
    // Reaching the limit is not reported here, so callers have to check the state or the elapsed
    // time themselves.
    const double start = RealNow(w);
    while (!done() && RealNow(w) - start < limit)
        w.RunFrames(1);
    return RealNow(w) - start;
}

// Ground, an obstacle of two kinematic box pieces under a root whose box collider blocks the
// way, and a ball that rolls into it.
class ObstacleTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    void Build(bool specific, const std::string& ballTag) {
        // The batch holds back activation until Build returns. The obstacle therefore wakes with
        // its pieces in place and _isSpecific already set, although both are added after the root.
        engine::World::ActivationBatch batch(world);
        SceneObject& ground = world.CreateObject("Ground");
        // The ground is 1 high and centred at -0.5, so its top lies at y = 0. The root at 0.5 with
        // a blocker 1 high stands exactly on it.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});

        root = &world.CreateObject("Obstacle");
        root->transform().SetPosition({0, 0.5f, 0});
        rootBody = &root->AddComponent<engine::Rigidbody>();
        rootBody->SetIsKinematic(true);
        rootBody->SetUseGravity(false);  // the root keeps no solid once the blocker is off
        blocker = &root->AddComponent<engine::BoxCollider>();
        blocker->SetSize({2, 1, 1});
        for (float x : {-0.5f, 0.5f}) {
            SceneObject& p = world.CreateObject("Piece", &root->transform());
            p.transform().SetLocalPosition({x, 0, 0});
            // At 0.95 a unit box spans 0.475 to either side of its centre, so the pieces reach
            // from -0.975 to -0.025 and from 0.025 to 0.975. They do not touch each other and stay
            // inside the blocker, which ends at -1 and 1, so the ball meets the blocker first.
            p.transform().SetLocalScale(Vec3(0.95f));
            auto& body = p.AddComponent<engine::Rigidbody>();
            body.SetIsKinematic(true);
            pieceBodies.push_back(&body);
            auto& collider = p.AddComponent<engine::MeshCollider>();
            collider.SetMesh(engine::Mesh::Primitive(engine::PrimitiveType::Box));
            pieceColliders.push_back(&collider);
            pieces.push_back(&p.AddComponent<game::ObstaclePiece>());
        }
        obstacle = &root->AddComponent<game::Obstacle>();
        game::test::SetField(*obstacle, "_isSpecific", specific);

        ball = &world.CreateObject("Ball");
        ball->SetTag(ballTag);
        ball->transform().SetPosition({-4, 0.5f, 0});
        ball->AddComponent<engine::SphereCollider>();
        ballBody = &ball->AddComponent<engine::Rigidbody>();
    }

    // The ball starts 3 units from the blocker's face at x = -1, so at 12 units per second it
    // arrives in about a quarter of a second.
    void Launch() { ballBody->SetVelocity({12, 0, 0}); }
    // Looks at the first piece only, which is enough for waiting. The contact test checks each
    // body itself.
    bool Loose() const { return !pieceBodies[0]->isKinematic(); }

    SceneObject* root = nullptr;
    SceneObject* ball = nullptr;
    engine::Rigidbody* rootBody = nullptr;
    engine::Rigidbody* ballBody = nullptr;
    engine::BoxCollider* blocker = nullptr;
    game::Obstacle* obstacle = nullptr;
    std::vector<engine::Rigidbody*> pieceBodies;
    std::vector<engine::MeshCollider*> pieceColliders;
    std::vector<game::ObstaclePiece*> pieces;
};

// One row of the contact test: the tag of the striking ball, whether the obstacle is specific, and
// whether the hit should break it.
struct ContactCase {
    const char* name;
    const char* tag;
    bool specific;
    bool breaks;
};
// GoogleTest finds this overload by its argument type and prints the row's name in messages
// instead of raw bytes.
void PrintTo(const ContactCase& c, std::ostream* os) {
    *os << c.name;
}

class ObstacleContactTest : public ObstacleTest,
                            public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ObstacleContactTest, OnlyTheVehicleOrTheBallKnocksItApart) {
    const ContactCase& c = GetParam();
    Build(c.specific, c.tag);
    world.RunFrames(1);
    // Two pieces give a count of 3 because the root takes an entry too.
    EXPECT_EQ(obstacle->PieceCount(), 3) << "the root's entry stays, empty";
    Launch();
    // Long enough for the ball to arrive, yet well short of the 2 seconds after which struck
    // pieces lose their colliders.
    world.RunSeconds(0.8f);

    EXPECT_EQ(Loose(), c.breaks);
    for (engine::Rigidbody* body : pieceBodies)
        EXPECT_EQ(body->isKinematic(), !c.breaks);
    EXPECT_EQ(rootBody->isKinematic(), !c.breaks);
    // Both conditions are needed: in the NonSpecific row the obstacle breaks, but its blocker
    // stays enabled.
    EXPECT_EQ(blocker->enabled(), !(c.breaks && c.specific))
        << "only a specific obstacle's blocking collider is switched off";
    if (!c.breaks) {
        EXPECT_LT(ball->transform().position().x, -0.9f) << "the whole obstacle stopped the ball";
        // Waits past the 3 seconds a burial takes, so one started by the wrong tag would show in
        // the checks below.
        world.RunSeconds(3.5f);
        for (engine::MeshCollider* collider : pieceColliders)
            EXPECT_TRUE(collider->enabled());
        EXPECT_TRUE(root->activeInHierarchy());
    }
}

// The names become part of the test names, so they have to be unique and free of spaces. Two rows
// share the tag "Ball" and differ only in the specific flag, which isolates its effect on the
// blocker.
INSTANTIATE_TEST_SUITE_P(Tags, ObstacleContactTest,
                         ::testing::Values(ContactCase{"Ball", "Ball", true, true},
                                           ContactCase{"Vehicle", "Player", true, true},
                                           ContactCase{"NonSpecific", "Ball", false, true},
                                           ContactCase{"Loot", "Item", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObstacleTest, StruckPiecesSinkThroughTheGroundAfterTwoSecondsAndGoAfterThree) {
    Build(true, "Ball");
    world.RunFrames(1);
    Launch();
    RunUntil(world, [&] { return Loose(); });
    ASSERT_TRUE(Loose());
    // Both later moments are measured from this hit, so the 3 seconds include the first 2.
    const double hit = RealNow(world);

    RunUntil(world, [&] { return !pieceColliders[0]->enabled(); });
    EXPECT_NEAR(RealNow(world) - hit, 2.0, 0.05);
    // The wait ended on the frame that switched the collider off, so the pieces have not had time
    // to sink. A resting piece has its centre near 0.475, above the limit of 0.3.
    for (SceneObject* p : {&pieces[0]->sceneObject(), &pieces[1]->sceneObject()}) {
        EXPECT_GT(p->transform().position().y, 0.3f) << "resting on the ground until then";
        EXPECT_TRUE(p->activeSelf());
    }

    RunUntil(world, [&] { return !pieces[0]->sceneObject().activeSelf(); });
    EXPECT_NEAR(RealNow(world) - hit, 3.0, 0.05);
    EXPECT_FALSE(pieces[1]->sceneObject().activeSelf());
    // Between the two moments they fell through the ground.
    for (game::ObstaclePiece* p : pieces)
        EXPECT_LT(p->transform().position().y, -0.5f);
    EXPECT_TRUE(root->activeSelf()) << "the root carries no piece of its own";
}

TEST_F(ObstacleTest, TheFirstBurialDecidesAndRunsOnRealTime) {
    Build(true, "Ball");
    world.RunFrames(1);
    // With scaled time standing still, a burial that used it would never finish and the waits
    // below would run into their limit.
    engine::Time::SetTimeScale(0.0f);
    game::ObstaclePiece& piece = *pieces[0];
    SceneObject& object = piece.sceneObject();

    const double start = RealNow(world);
    piece.Inhumation();
    world.RunSeconds(1.0f);
    // The first call leads to 2 and 3 seconds. If this one restarted the burial, the collider
    // would go at 3 seconds and the object at 4.
    piece.Inhumation();  // a second contact a second later

    RunUntil(world, [&] { return !pieceColliders[0]->enabled(); });
    EXPECT_NEAR(RealNow(world) - start, 2.0, 0.05);
    RunUntil(world, [&] { return !object.activeSelf(); });
    EXPECT_NEAR(RealNow(world) - start, 3.0, 0.05);

    // The deactivation ended the later burial too: brought back, the piece stays.
    object.SetActive(true);
    // The burial switched the collider off, and activating the object does not switch it back on.
    pieceColliders[0]->SetEnabled(true);
    // Runs from 3 to 5 seconds after the first call, past the 4 second mark at which the second
    // burial would have deactivated the piece.
    world.RunSeconds(2.0f);
    EXPECT_TRUE(object.activeSelf());
    EXPECT_TRUE(pieceColliders[0]->enabled());
    EXPECT_TRUE(pieces[1]->sceneObject().activeSelf()) << "only the piece asked was buried";
}

// A building part whose fragment version carries two fragments with a Piece each.
TEST(FragmentTest, BrokenPartsFragmentsLoseTheirColliderAfterThreeSecondsAndGoAfterFourAndAHalf) {
    testscene::GameScene scene;
    scene.AddBuildParams(10.0f, 0);
    game::BuildPart* part = nullptr;
    std::vector<SceneObject*> fragments;
    std::vector<engine::BoxCollider*> colliders;
    scene.Build([&] {
        engine::World& w = scene.world;
        SceneObject& holder = w.CreateObject("Wall");
        SceneObject& object = w.CreateObject("Part", &holder.transform());
        object.SetLayer(game::Layers::Building);
        object.AddComponent<engine::BoxCollider>();
        part = &object.AddComponent<game::BuildPart>();
        // No field links the part to its fragments here. The connection rests on the hierarchy
        // built under "Wall", so keep that layout.
        SceneObject& broken = w.CreateObject("Broken", &holder.transform());
        for (int i = 0; i < 2; ++i) {
            SceneObject& f = w.CreateObject("Fragment", &broken.transform());
            f.AddComponent<engine::Rigidbody>();
            colliders.push_back(&f.AddComponent<engine::BoxCollider>());
            f.AddComponent<game::Piece>();
            fragments.push_back(&f);
        }
    });
    // The fragments woke with the scene and were switched off at its start: that burial is
    // cancelled, so it cannot cut the one after the break short.
    scene.world.RunSeconds(2.0f);
    // The 2 seconds before this are deliberately shorter than the 3 second collider delay. A
    // burial still running from the scene start would switch the colliders off about 1 second
    // after the break, and the check for 3 would fail.
    ASSERT_FALSE(fragments[0]->activeInHierarchy());

    part->HP = 0.0f;
    // Waits on activeInHierarchy because a fragment's own flag can be on while its parent is off.
    // The delays count from the frame in which the fragments appear, not from the HP change.
    RunUntil(scene.world, [&] { return fragments[0]->activeInHierarchy(); });
    const double broke = RealNow(scene.world);

    RunUntil(scene.world, [&] { return !colliders[0]->enabled(); });
    EXPECT_NEAR(RealNow(scene.world) - broke, 3.0, 0.05);
    EXPECT_FALSE(colliders[1]->enabled());
    EXPECT_TRUE(fragments[0]->activeSelf());

    RunUntil(scene.world, [&] { return !fragments[0]->activeSelf(); });
    EXPECT_NEAR(RealNow(scene.world) - broke, 4.5, 0.05);
    EXPECT_FALSE(fragments[1]->activeSelf());
}

// Here the piece itself starts inactive under a parent handed to the building, so its burial
// begins when the break activates it.
TEST(FragmentTest, ASingleBuildingsPiecesBuryThemselvesAfterItBreaks) {
    testscene::GameScene scene;
    scene.AddBuildParams(10.0f, 0);
    game::SuperBuilding* building = nullptr;
    SceneObject* piece = nullptr;
    engine::BoxCollider* collider = nullptr;
    scene.Build([&] {
        engine::World& w = scene.world;
        SceneObject& house = w.CreateObject("House");
        house.SetLayer(game::Layers::Building);
        house.AddComponent<engine::MeshRenderer>();
        house.AddComponent<engine::BoxCollider>();
        building = &house.AddComponent<game::SuperBuilding>();
        building->HP = 5.0f;
        SceneObject& pieces = w.CreateObject("Pieces", &house.transform());
        piece = &w.CreateObject("Piece", &pieces.transform());
        piece->SetActive(false);  // as the scene holds them until the break
        collider = &piece->AddComponent<engine::BoxCollider>();
        piece->AddComponent<game::Piece>();
        game::test::SetField(*building, "_piecesParent", &pieces);
    });
    // The building gets a frame with HP above zero before the HP is dropped to break it.
    scene.world.RunFrames(1);
    building->HP = 0.0f;
    // The piece's own flag is what the break changes here, so activeSelf is the state to wait for.
    RunUntil(scene.world, [&] { return piece->activeSelf(); });
    const double broke = RealNow(scene.world);
    RunUntil(scene.world, [&] { return !collider->enabled(); });
    EXPECT_NEAR(RealNow(scene.world) - broke, 3.0, 0.05);
    RunUntil(scene.world, [&] { return !piece->activeSelf(); });
    EXPECT_NEAR(RealNow(scene.world) - broke, 4.5, 0.05);
    EXPECT_TRUE(building->sceneObject().activeSelf()) << "the building itself stays";
}

}  // namespace
