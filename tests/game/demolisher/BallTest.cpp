#include <gtest/gtest.h>

#include <ostream>

#include "engine/motion/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Rendering.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/Layers.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/Demolisher.h"
#include "tests/game/GameScene.h"

using engine::Vec3;

namespace {

// Counts the ball's new contacts, whatever they touch.
class ContactCounter final : public engine::Component {
public:
    int contacts = 0;

protected:
    void OnCollisionEnter(const engine::Collision&) override { ++contacts; }
};

enum class Target { Part, Building, Plain };

constexpr Vec3 BallStart{0.0f, 0.0f, 0.0f};
constexpr Vec3 TargetAt{3.0f, 0.0f, 0.0f};
// Far enough from the target at x = 3 that a parked ball can't still be touching it.
constexpr Vec3 Parked{-50.0f, 0.0f, 0.0f};

class BallTest : public ::testing::Test {
protected:
    // The ball and one target to the right of it: a building part (with its fragment sibling), a
    // single-piece building (with one piece) or a plain box.
    void Build(Target kind, int layer) {
        scene.startParams->StartDamage = 12.5f;
        scene.AddBuildParams(30.0f, 0);
        scene.Build([&] {
            engine::World& w = scene.world;
            engine::SceneObject& ballObject = w.CreateObject("Ball");
            ballObject.transform().SetPosition(BallStart);
            ballBody = &ballObject.AddComponent<engine::Rigidbody>();
            ballObject.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
            ball = &ballObject.AddComponent<game::Ball>();
            counter = &ballObject.AddComponent<ContactCounter>();
            vfx = &w.CreateObject("HitVFX", &ballObject.transform())
                       .AddComponent<engine::ParticleSystem>();
            game::test::SetField(*ball, "_hitVFX", &vfx->sceneObject());

            engine::SceneObject& vehicle = w.CreateObject("Demolisher");
            scene.gameManager->Demolisher = &vehicle.AddComponent<game::Demolisher>();

            engine::SceneObject* holder = &w.CreateObject("Holder");
            holder->transform().SetPosition(TargetAt);
            engine::SceneObject& target = w.CreateObject("Target", &holder->transform());
            target.AddComponent<engine::BoxCollider>();
            target.SetLayer(layer);
            if (kind == Target::Part) {
                target.AddComponent<engine::MeshRenderer>();
                part = &target.AddComponent<game::BuildPart>();
                w.CreateObject("Fragments", &holder->transform());
            } else if (kind == Target::Building) {
                target.AddComponent<engine::MeshRenderer>();
                building = &target.AddComponent<game::SuperBuilding>();
                building->HP = 30.0f;
                engine::SceneObject& pieces = w.CreateObject("Pieces", &target.transform());
                w.CreateObject("Piece", &pieces.transform()).SetActive(false);
                game::test::SetField(*building, "_piecesParent", &pieces);
            }
        });
        ball->OnHitEvent.Subscribe([this] { ++hitEvents; });
        scene.world.RunFrames(1);
    }

    // Sends the ball into the target and parks it away as soon as it touches something.
    void Swing(float speed = 10.0f) {
        const int before = counter->contacts;
        ballBody->SetVelocity(Vec3(speed, 0, 0));
        for (int frame = 0; frame < 60 && counter->contacts == before; ++frame)
            scene.world.RunFrames(1);
        ASSERT_EQ(counter->contacts, before + 1) << "the ball reaches the target";
        shakeAtContact = scene.cameras->shakeTimer();
        burstAtContact = static_cast<int>(vfx->particles().size());
        ballBody->SetVelocity(Vec3(0.0f));
        ballObject().transform().SetPosition(Parked);
        scene.world.RunFrames(2);
        ballObject().transform().SetPosition(BallStart);
        scene.world.RunFrames(2);
    }

    engine::SceneObject& ballObject() { return ball->sceneObject(); }
    // A plain box has no hit points and gives 0 before and after, so for it the other checks carry
    // the test.
    float TargetHP() const { return part ? part->HP : building ? building->HP : 0.0f; }

    testscene::GameScene scene;
    game::Ball* ball = nullptr;
    engine::Rigidbody* ballBody = nullptr;
    ContactCounter* counter = nullptr;
    engine::ParticleSystem* vfx = nullptr;
    game::BuildPart* part = nullptr;
    game::SuperBuilding* building = nullptr;
    int hitEvents = 0;
    float shakeAtContact = 0.0f;  // the camera's shake timer in the frame of the last contact
    int burstAtContact = 0;       // hit particles flying in that frame
};

struct HitCase {
    const char* name;
    Target target;
    int layer;
    bool damages;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of HitCase. It makes
// failures print the case's name instead of raw bytes.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class BallHitTest : public BallTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BallHitTest, DamagesOnlyPartsAndBuildingsOnTheBuildingLayer) {
    const HitCase& c = GetParam();
    Build(c.target, c.layer);
    const float hpBefore = TargetHP();
    Swing();

    if (c.damages) {
        EXPECT_FLOAT_EQ(TargetHP(), hpBefore - 12.5f);
        EXPECT_EQ(vfx->playCount(), 1);
        EXPECT_GT(shakeAtContact, 0.0f);
        ASSERT_EQ(scene.haptics->pulses.size(), 1u);
        EXPECT_EQ(scene.haptics->pulses[0].impact, engine::HapticImpact::Medium);
        EXPECT_EQ(hitEvents, 1);
    } else {
        EXPECT_FLOAT_EQ(TargetHP(), hpBefore);
        EXPECT_EQ(vfx->playCount(), 0);
        // Compared with exact zero: the timer must never have been started, not merely have run
        // out.
        EXPECT_EQ(shakeAtContact, 0.0f);
        EXPECT_TRUE(scene.haptics->pulses.empty());
        EXPECT_EQ(hitEvents, 0);
    }
}

// The three cases without damage each break a single condition: a part or a building on the wrong
// layer, or the right layer without either component. The names become parts of the test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Targets, BallHitTest,
    ::testing::Values(
        HitCase{"PartOnBuildingLayer", Target::Part, game::Layers::Building, true},
        HitCase{"BuildingOnBuildingLayer", Target::Building, game::Layers::Building, true},
        HitCase{"PartOnDefaultLayer", Target::Part, 0, false},
        HitCase{"BuildingOnOtherLayer", Target::Building, 7, false},
        HitCase{"PlainBoxOnBuildingLayer", Target::Plain, game::Layers::Building, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BallTest, EveryNewContactDealsTheCurrentDamageAndTheEventStopsOnceTheStepIsStored) {
    Build(Target::Part, game::Layers::Building);
    ASSERT_FLOAT_EQ(part->HP, 30.0f);

    Swing();
    EXPECT_FLOAT_EQ(part->HP, 17.5f);
    EXPECT_EQ(hitEvents, 1);

    // Written after the ball has started and hit once, so the ball has to look at the store at the
    // time of the hit and not keep an answer from its start.
    engine::SaveStore().SetInt(game::StoreKeys::TutorialFirstStep, 1);
    Swing();
    Swing();
    // Three hits of 12.5 take 30 to -7.5. Damage and particles go on although the event has
    // stopped.
    EXPECT_FLOAT_EQ(part->HP, -7.5f) << "hit points go below zero";
    EXPECT_EQ(hitEvents, 1) << "no hit event once the first tutorial step is done";
    EXPECT_EQ(vfx->playCount(), 3);
}

TEST_F(BallTest, HittingABuildingShakesItInPlace) {
    Build(Target::Building, game::Layers::Building);
    // Taken before the first hit, as the shake moves the building itself.
    const Vec3 home = building->transform().position();
    Swing();
    scene.world.RunSeconds(0.3f);
    const Vec3 shaken = building->transform().position();
    EXPECT_GT(glm::length(shaken - home), 1e-3f) << "it shakes";
    EXPECT_EQ(shaken.y, home.y) << "the height never shakes";

    // Called while the building is displaced. If the new shake took the present position as its
    // centre, the building would come to rest beside its home and the last check would fail.
    building->ShakeBuild();  // a second hit while the first shake still runs
    scene.world.RunSeconds(1.1f);
    EXPECT_NEAR(glm::length(building->transform().position() - home), 0.0f, 1e-5f);
}

// Every hit answers: what was struck flashes and fades back, and the burst grows with the speed
// of the impact.
TEST_F(BallTest, TheStruckPartFlashesAndAHarderHitThrowsABiggerBurst) {
    Build(Target::Part, game::Layers::Building);
    const engine::MeshRenderer& look = *part->sceneObject().GetComponent<engine::MeshRenderer>();
    const engine::Color own = look.drawColor();

    Swing(3.0f);
    EXPECT_GT(look.tintAmount(), 0.0f) << "flashing just after the hit";
    const int gentle = burstAtContact;
    scene.world.RunSeconds(1.2f);  // the flash and the burst are over
    EXPECT_EQ(look.tintAmount(), 0.0f);
    EXPECT_EQ(look.drawColor().r, own.r);
    EXPECT_TRUE(vfx->particles().empty());

    Swing(14.0f);
    EXPECT_GT(gentle, 0);
    EXPECT_GT(burstAtContact, 2 * gentle) << "gentle " << gentle << ", hard " << burstAtContact;
}

}  // namespace
