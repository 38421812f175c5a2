#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "game/core/StoreKeys.h"
#include "game/tutorial/DownLookArrow.h"
#include "tests/game/ContentWorld.h"
#include "tests/game/tutorial/TutorialScene.h"

using engine::Vec3;
using game::StoreKeys;
using tutorial_test::TutorialScene;

namespace {

class ArrowsTest : public ::testing::Test {
protected:
    // Must run before the helpers below, which follow pointers that are null until then. The
    // stored shop step is written first, so it is there when the scene starts, and the tutorial is
    // left out because it would also steer the arrow and show markers.
    void Build(int shopStepStored = 0) {
        t.store().SetInt(StoreKeys::TutorialSecondStep, shopStepStored);
        t.Build({.tutorial = false});
    }
    // Raising the events directly stands in for loading cargo or breaking an island, so a test
    // controls the exact moment and the order.
    void CargoFull() { t.cargo->OnStackFullEvent.Raise(); }
    void IslandComplete() { t.scene.menu->OnCongratsFinishEvent.Raise(); }
    void NextIsland() { t.scene.menu->OnNextIslandEvent.Raise(); }

    TutorialScene t;
};

TEST_F(ArrowsTest, FullCargoSendsThePlayerOverTheBridgeToTheFactory) {
    Build();
    EXPECT_FALSE(t.ArrowShown());

    CargoFull();
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.bridge->transform());
    EXPECT_TRUE(TutorialScene::Shown(t.factoryArrow));

    // The target changes on arrival at the base: the bridge was the first leg, the factory is the
    // second.
    t.EnterBase();
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.factory->transform());

    t.ReachFactory();
    EXPECT_FALSE(t.ArrowShown());
    EXPECT_FALSE(TutorialScene::Shown(t.factoryArrow));
    EXPECT_EQ(t.shopTutorialEvents, 1);
    EXPECT_FALSE(TutorialScene::Shown(t.shopArrowOfArrows)) << "the shop is the tutorial's";
}

struct ArrivalCase {
    const char* name;
    int shopStepStored;
    // The shop step is called on every arrival while it is not stored as done, so 0 gives two
    // events over two arrivals and 1 gives none.
    int eventsOverTwoArrivals;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class FactoryArrivalTest : public ArrowsTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FactoryArrivalTest, ArrivalWithoutFullCargoHidesTheWayAndMayCallTheShopStep) {
    const ArrivalCase& c = GetParam();
    Build(c.shopStepStored);
    // Shown by hand, because without full cargo nothing has shown them and the checks for hiding
    // would pass on their own.
    t.arrow->sceneObject().SetActive(true);
    t.factoryArrow->SetActive(true);

    t.ReachFactory();
    EXPECT_FALSE(t.ArrowShown());
    EXPECT_FALSE(TutorialScene::Shown(t.factoryArrow));
    // The vehicle has to leave the zone in between, or the second ReachFactory would make no new
    // entry.
    t.LeaveForTheIsland();
    t.ReachFactory();
    EXPECT_EQ(t.shopTutorialEvents, c.eventsOverTwoArrivals);
}

INSTANTIATE_TEST_SUITE_P(ShopStep, FactoryArrivalTest,
                         ::testing::Values(ArrivalCase{"Open", 0, 2}, ArrivalCase{"Stored", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompletionCase {
    const char* name;
    bool cargoDelivered;  // full once and taken to the factory before the island is complete
    bool cargoFullNow;    // full when the island is complete, not delivered yet
};
void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class IslandCompletionTest : public ArrowsTest,
                             public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(IslandCompletionTest, ACompletedIslandSendsThePlayerToTheBaseAndOnIntoIt) {
    const CompletionCase& c = GetParam();
    Build();
    if (c.cargoDelivered) {
        CargoFull();
        t.EnterBase();
        t.ReachFactory();
        t.LeaveForTheIsland();
    }

    IslandComplete();
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.bridge->transform());
    EXPECT_TRUE(TutorialScene::Shown(t.nextLevelZoneArrow));

    if (c.cargoFullNow) {
        // The cargo goes to the factory first, then the arrow turns to the zone.
        CargoFull();
        t.EnterBase();
        EXPECT_EQ(t.ArrowTarget(), &t.factory->transform());
        t.ReachFactory();
        EXPECT_TRUE(t.ArrowShown());
        EXPECT_EQ(t.ArrowTarget(), &t.nextLevelZone->transform());
        t.LeaveForTheIsland();
    }
    t.EnterBase();
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.nextLevelZone->transform());

    NextIsland();
    EXPECT_FALSE(t.ArrowShown());
    EXPECT_FALSE(TutorialScene::Shown(t.nextLevelZoneArrow));

    // Both trips are over: a later arrival at the base leaves the target alone.
    t.arrow->smth = &t.bridge->transform();
    t.LeaveForTheIsland();
    t.EnterBase();
    EXPECT_EQ(t.ArrowTarget(), &t.bridge->transform());
    EXPECT_FALSE(t.ArrowShown());
}

INSTANTIATE_TEST_SUITE_P(Cargo, IslandCompletionTest,
                         ::testing::Values(CompletionCase{"NeverFull", false, false},
                                           CompletionCase{"Delivered", true, false},
                                           CompletionCase{"FullNow", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrowsTest, EnteringTheBaseBeforeAnyRequestLeavesTheArrowAlone) {
    Build();
    // A target set by hand acts as a mark: had the controller written one of its own on entry, the
    // comparison would fail.
    t.arrow->smth = &t.bridge->transform();
    t.EnterBase();
    EXPECT_EQ(t.ArrowTarget(), &t.bridge->transform());
    EXPECT_FALSE(t.ArrowShown());
}

TEST_F(ArrowsTest, TheVehicleArrowTurnsTowardsItsTargetAndKeepsItsLastHeadingWithoutOne) {
    Build();
    t.arrow->sceneObject().SetActive(true);
    t.arrow->smth = &t.bridge->transform();
    // Reads both positions at the time of the call, so the same lambda serves after the bridge has
    // moved. The dot product of two unit vectors is 1 when the arrow points straight at the
    // bridge.
    auto pointsAtBridge = [&] {
        const Vec3 towards =
            glm::normalize(t.bridge->transform().position() - t.arrow->transform().position());
        return glm::dot(t.arrow->transform().forward(), towards);
    };
    t.scene.world.RunFrames(1, 0.02f);
    EXPECT_NEAR(pointsAtBridge(), 1.0f, 1e-4f);
    EXPECT_NEAR(t.arrow->transform().right().y, 0.0f, 1e-4f) << "no roll: the world's up is up";

    // The target moves: the arrow follows it the next frame.
    t.bridge->transform().SetPosition(Vec3(-40.0f, 0.0f, -20.0f));
    t.scene.world.RunFrames(1, 0.02f);
    EXPECT_NEAR(pointsAtBridge(), 1.0f, 1e-4f);

    const engine::Quat heading = t.arrow->transform().rotation();
    // With no target the rotation must stay as it was, rather than snap to some default.
    t.arrow->smth = nullptr;
    t.scene.world.RunFrames(3, 0.02f);
    EXPECT_LT(engine::QuatAngle(t.arrow->transform().rotation(), heading), 1e-3f);
}

// The bobbing marker, on its own.
struct BobCase {
    const char* name;
    // A negative amp leaves the marker's own settings alone. The phase is still added to the
    // expected time in that case, so it has to be 0 there, matching a marker that starts at time
    // 0.
    float amp, freq, phase;
};
void PrintTo(const BobCase& c, std::ostream* os) {
    *os << c.name;
}

class DownLookArrowTest : public ::testing::TestWithParam<BobCase> {};

TEST_P(DownLookArrowTest, TheMarkerBobsAroundItsRestPositionFromItsPhase) {
    const BobCase& c = GetParam();
    game::test::ContentWorld content;
    engine::World& world = content.world;
    const Vec3 rest(2.0f, 5.0f, -3.0f);
    engine::SceneObject* parent = nullptr;
    game::DownLookArrow* marker = nullptr;
    {
        engine::World::ActivationBatch batch(world);
        parent = &world.CreateObject("Holder");
        parent->transform().SetPosition(rest);
        marker =
            &world.CreateObject("Marker", &parent->transform()).AddComponent<game::DownLookArrow>();
        if (c.amp >= 0.0f) {
            game::test::SetField(*marker, "_amp", c.amp);
            game::test::SetField(*marker, "_freq", c.freq);
            game::test::SetField(*marker, "_time", c.phase);
        }
    }
    const float amp = c.amp >= 0.0f ? c.amp : 0.5f;  // negative: the new component's defaults
    const float freq = c.amp >= 0.0f ? c.freq : 5.0f;
    const float dt = 1.0f / 60.0f;
    int ran = 0;
    for (int frames : {1, 10, 23}) {
        world.RunFrames(frames - ran, dt);
        ran = frames;
        const float time = c.phase + static_cast<float>(frames) * dt;
        const Vec3 at = marker->transform().position();
        EXPECT_NEAR(at.y, rest.y + amp * std::sin(time * freq), 1e-4f) << "frame " << frames;
        EXPECT_FLOAT_EQ(at.x, rest.x);
        EXPECT_FLOAT_EQ(at.z, rest.z);
    }

    // Its rest position was taken at its scene start: it does not follow its parent.
    parent->transform().SetPosition(rest + Vec3(10.0f, 10.0f, 10.0f));
    world.RunFrames(1, dt);
    EXPECT_FLOAT_EQ(marker->transform().position().x, rest.x);
    EXPECT_NEAR(marker->transform().position().y, rest.y, amp + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Settings, DownLookArrowTest,
                         ::testing::Values(BobCase{"Defaults", -1.0f, 0.0f, 0.0f},
                                           BobCase{"ZeroFrequencyStaysAtRest", 0.5f, 0.0f, 1.0f},
                                           BobCase{"StartPhase", 2.0f, 3.0f, 0.7f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
