/*
 * Builds a small world and lets tests act on it mostly through movement: the vehicle or the ball
 * is placed, frames run, and the physics contacts set off the game code. Build first creates the
 * objects, then wires the controller and the tutorials to them, then subscribes its counters and
 * runs one frame. Progress that a test wants to resume from goes into store() before Build; the
 * moves and the arrow queries come after it, since they follow pointers that Build fills in.
 * Afterwards the tests read the results through Shown, ArrowShown, ArrowTarget, Stored and the
 * counters.
 */
#pragma once

// A level scene for the tutorial's and the arrows' tests: the game scene plus a vehicle (a
// kinematic body with a "Player" collider, the magnetic field, its cargo controller and the
// navigation arrow), the base with its zone, the factory's "Factory" collider and the shop
// zone, a wrecking ball in front of a building part, the markers, the arrow controller and,
// when asked, the tutorial. The test moves the vehicle from place to place.

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/buildings/BuildPart.h"
#include "game/core/BaseController.h"
#include "game/core/Layers.h"
#include "game/core/Tags.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/MagneticField.h"
#include "game/demolisher/StackController.h"
#include "game/trigger_zones/BaseTriggerZone.h"
#include "game/trigger_zones/Shop.h"
#include "game/tutorial/ArrownController.h"
#include "game/tutorial/NavigateArrow.h"
#include "game/tutorial/Tutorial.h"
#include "tests/game/GameScene.h"

namespace tutorial_test {

using engine::Vec3;

// The places lie far enough apart that the vehicle touches one zone at a time. A zone reaches 2
// units from its centre and the vehicle's box half a unit, so two zones need more than 4 units
// between their centres along an axis to stay clear of each other.
inline constexpr Vec3 Outside{-40.0f, 0.0f, 0.0f};
inline constexpr Vec3 BaseAt{0.0f, 0.0f, 30.0f};
inline constexpr Vec3 FactoryAt{20.0f, 0.0f, 0.0f};
inline constexpr Vec3 ShopAt{0.0f, 0.0f, -30.0f};
inline constexpr Vec3 BallAt{0.0f, 0.0f, 60.0f};
// Ten units to the left of BallAt, on the side away from the building part, so a parked ball
// touches nothing.
inline constexpr Vec3 BallParked{-10.0f, 0.0f, 60.0f};

class TutorialScene {
public:
    struct Options {
        bool tutorial = true;
        int tutorials = 1;  // more than one: the extra ones come after the first
    };

    // A separate overload rather than a default argument: the default member values of a nested
    // struct cannot be used in a default argument of its enclosing class, and common compilers
    // reject it.
    void Build() { Build(Options{}); }
    void Build(const Options& options) {
        scene.AddBuildParams(30.0f, 0);
        // The callback uses scene.ui and scene.gameManager, so it relies on GameScene having made
        // them by the time it is called.
        scene.Build([&] {
            engine::World& w = scene.world;
            finger = &Hidden("UpgradeFinger1", &scene.ui->sceneObject());
            game::test::SetField(*scene.ui, "UpgradeFinger1", finger);

            // These three calls must come before the wiring below, which dereferences the arrow,
            // cargo, shop and ball that they create.
            BuildVehicle(w);
            BuildBase(w);
            BuildBall(w);

            bridge = &w.CreateObject("Bridge");
            bridge->transform().SetPosition(Vec3(-20.0f, 0.0f, 10.0f));
            nextLevelZone = &w.CreateObject("NextLevelZone");
            nextLevelZone->transform().SetPosition(Vec3(-5.0f, 0.0f, 32.0f));
            factoryArrow = &Hidden("FactoryArrow");
            // A different marker from shopArrow: this one is handed to the arrow controller, the
            // other to the tutorial, so a test can tell which of the two showed the way to the
            // shop.
            shopArrowOfArrows = &Hidden("ArrowsShopArrow");
            nextLevelZoneArrow = &Hidden("NextLevelZoneArrow");
            firstEnemyArrow = &Hidden("FirstEnemyArrow");
            killBlobsText = &Hidden("KillBlobsText");
            shopArrow = &Hidden("ShopArrow");

            arrows = &w.CreateObject("Arrows").AddComponent<game::ArrownController>();
            using game::test::SetField;
            SetField(*arrows, "_navigateArrow", &arrow->sceneObject());
            SetField(*arrows, "_magneticField", &vehicle->sceneObject());
            SetField(*arrows, "_stackController", &cargo->sceneObject());
            SetField(*arrows, "_bridge", bridge);
            SetField(*arrows, "_factory", factory);
            SetField(*arrows, "_shop", &shop->sceneObject());
            SetField(*arrows, "_nextLevelZone", nextLevelZone);
            SetField(*arrows, "_factoryArrow", factoryArrow);
            SetField(*arrows, "_shopArrow", shopArrowOfArrows);
            SetField(*arrows, "_nextLevelZoneArrow", nextLevelZoneArrow);

            // Comes last, because AddTutorial reads the controller and the markers made above.
            if (options.tutorial)
                for (int i = 0; i < options.tutorials; ++i)
                    AddTutorial(w);
        });
        // The counters are hooked up after the scene is built, so they count what happens from the
        // first frame on.
        ball->OnHitEvent.Subscribe([this] { ++ballHits; });
        arrows->OnShopTutorialEvent.Subscribe([this] { ++shopTutorialEvents; });
        // The kinematic vehicle needs a physics step where it was made; moved before that, it
        // would report no trigger contacts at its new place.
        scene.world.RunFrames(1, 0.02f);
    }

    // Places the vehicle and runs two 0.02 s frames (one physics step each) for the contacts.
    void DriveTo(Vec3 at) {
        vehicle->transform().SetPosition(at);
        scene.world.RunFrames(2, 0.02f);
    }
    void EnterBase() { DriveTo(BaseAt); }
    void ReachFactory() { DriveTo(FactoryAt); }
    void LeaveForTheIsland() { DriveTo(Outside); }
    // Drives into the shop zone and waits past its opening delay.
    void EnterShop() {
        DriveTo(ShopAt);
        // With DriveTo's two frames this makes about 0.34 s inside the zone, against an opening
        // delay of about 0.2 s.
        scene.world.RunSeconds(0.3f, 0.02f);
    }

    // Swings the ball into the building part; parks it again after its first contact.
    void SwingBall() {
        // Compared with the running total, so a later swing waits for its own hit and not for an
        // earlier one.
        const int before = ballHits;
        ballBody->SetVelocity(Vec3(10.0f, 0.0f, 0.0f));
        // The ball's edge starts 2 units from the part (centres 3 apart, less 0.5 for the radius
        // and 0.5 for half the box), so at speed 10 it arrives in about 0.2 s, or 10 frames. The
        // limit of 60 frames ends the loop if no hit comes, leaving ballHits unchanged for the
        // test to notice.
        for (int frame = 0; frame < 60 && ballHits == before; ++frame)
            scene.world.RunFrames(1, 0.02f);
        ballBody->SetVelocity(Vec3(0.0f));
        // Parking for two frames separates the ball from the part before it goes back to BallAt,
        // so the next swing starts from the same place and makes a new contact.
        ball->transform().SetPosition(BallParked);
        scene.world.RunFrames(2, 0.02f);
        ball->transform().SetPosition(BallAt);
        scene.world.RunFrames(2, 0.02f);
    }

    engine::KeyValueStore& store() { return scene.save.store(); }
    // A key that was never stored reads as 0, the same as a step not done.
    int Stored(std::string_view key) { return store().GetInt(key, 0); }
    // Null counts as not shown, which lets a test pass the marker's handle after the tutorial has
    // destroyed the marker.
    static bool Shown(const engine::SceneObject* o) { return o && o->activeSelf(); }
    bool ArrowShown() const { return arrow->sceneObject().activeSelf(); }
    // Null when the arrow has no target.
    engine::Transform* ArrowTarget() const { return arrow->smth.Get(); }

    // Holds the world in which the objects below live. The raw pointers own nothing and are valid
    // only after Build.
    testscene::GameScene scene;
    engine::SceneObject* vehicleObject = nullptr;
    game::MagneticField* vehicle = nullptr;
    game::StackController* cargo = nullptr;
    game::NavigateArrow* arrow = nullptr;
    game::BaseController* base = nullptr;
    engine::SceneObject* factory = nullptr;
    game::Shop* shop = nullptr;
    game::Ball* ball = nullptr;
    engine::Rigidbody* ballBody = nullptr;
    engine::SceneObject* firstBuild = nullptr;
    engine::SceneObject* bridge = nullptr;
    engine::SceneObject* nextLevelZone = nullptr;
    engine::SceneObject* factoryArrow = nullptr;
    engine::SceneObject* shopArrowOfArrows = nullptr;
    engine::SceneObject* nextLevelZoneArrow = nullptr;
    engine::SceneObject* finger = nullptr;
    // Handles: the tutorial destroys the marker, and may remove itself.
    engine::ObjPtr<engine::SceneObject> firstEnemyArrow;
    engine::SceneObject* killBlobsText = nullptr;
    engine::SceneObject* shopArrow = nullptr;
    game::ArrownController* arrows = nullptr;
    // In order of creation, so index 0 is the first tutorial. An entry turns false once its
    // tutorial is gone.
    std::vector<engine::ObjPtr<game::Tutorial>> tutorials;
    int ballHits = 0;
    int shopTutorialEvents = 0;

private:
    // Starts the object inactive, so a later Shown that returns true means game code switched it
    // on.
    engine::SceneObject& Hidden(const std::string& name, engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o =
            scene.world.CreateObject(name, parent ? &parent->transform() : nullptr);
        o.SetActive(false);
        return o;
    }

    void BuildVehicle(engine::World& w) {
        vehicleObject = &w.CreateObject("Vehicle");
        vehicleObject->transform().SetPosition(Outside);
        // Kinematic, so the vehicle stays where DriveTo puts it and is not pushed by forces. The
        // body sits on the root while the tagged collider is on a child.
        vehicleObject->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        vehicle = &vehicleObject->AddComponent<game::MagneticField>();
        engine::SceneObject& body = w.CreateObject("Body", &vehicleObject->transform());
        body.SetTag(std::string(game::Tags::Player));
        body.AddComponent<engine::BoxCollider>();
        cargo = &w.CreateObject("Cargo", &vehicleObject->transform())
                     .AddComponent<game::StackController>();
        // A child of the vehicle, so it travels along 2 units above the root and its heading has
        // to be worked out from there.
        engine::SceneObject& arrowObject = w.CreateObject("Arrow", &vehicleObject->transform());
        arrowObject.transform().SetLocalPosition(Vec3(0.0f, 2.0f, 0.0f));
        arrow = &arrowObject.AddComponent<game::NavigateArrow>();
        arrowObject.SetActive(false);
    }

    engine::SceneObject& Zone(engine::World& w, const std::string& name, Vec3 at) {
        engine::SceneObject& zone = w.CreateObject(name);
        zone.transform().SetPosition(at);
        auto& box = zone.AddComponent<engine::BoxCollider>();
        box.SetSize(Vec3(4.0f));
        box.SetIsTrigger(true);
        return zone;
    }

    void BuildBase(engine::World& w) {
        engine::SceneObject& baseZone = Zone(w, "Base", BaseAt);
        baseZone.AddComponent<game::BaseTriggerZone>();
        base = &baseZone.AddComponent<game::BaseController>();
        // The game manager is given the base by hand, since this scene creates it in code.
        scene.gameManager->BaseController = base;
        // Has no game component of its own; the tag set next is what tells it apart from the other
        // zones.
        factory = &Zone(w, "Factory", FactoryAt);
        factory->SetTag(std::string(game::Tags::Factory));
        shop = &Zone(w, "Shop", ShopAt).AddComponent<game::Shop>();
        game::test::SetField(*base, "_shop", &shop->sceneObject());
    }

    // The ball with the first building's part just to its right.
    void BuildBall(engine::World& w) {
        engine::SceneObject& ballObject = w.CreateObject("Ball");
        ballObject.transform().SetPosition(BallAt);
        ballBody = &ballObject.AddComponent<engine::Rigidbody>();
        ballObject.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        ball = &ballObject.AddComponent<game::Ball>();

        firstBuild = &w.CreateObject("FirstBuilding");
        firstBuild->transform().SetPosition(BallAt + Vec3(3.0f, 0.0f, 0.0f));
        engine::SceneObject& part = w.CreateObject("Part", &firstBuild->transform());
        part.AddComponent<engine::BoxCollider>();
        part.SetLayer(game::Layers::Building);
        part.AddComponent<game::BuildPart>();
        w.CreateObject("Fragments", &firstBuild->transform());
    }

    // Every tutorial added is wired to the same ball, arrow and markers, so with two of them a
    // duplicate that stayed alive would act on the same objects as the first.
    void AddTutorial(engine::World& w) {
        auto& t = w.CreateObject("Tutorial").AddComponent<game::Tutorial>();
        using game::test::SetField;
        SetField(t, "_arrownController", &arrows->sceneObject());
        SetField(t, "_ball", &ball->sceneObject());
        SetField(t, "_shop", &shop->sceneObject());
        SetField(t, "_firstBuild", firstBuild);
        SetField(t, "_navigateArrow", &arrow->sceneObject());
        SetField(t, "_firstEnemyArrow", firstEnemyArrow.Get());
        SetField(t, "_killBlobsText", killBlobsText);
        SetField(t, "_shopArrow", shopArrow);
        // Kept as a handle because an extra tutorial removes itself, and a raw pointer to it would
        // then dangle.
        tutorials.emplace_back(&t);
    }
};

}  // namespace tutorial_test
