/*
 * Checks how the stick drives the vehicle: ground velocity, heading, the body's delayed turn, the
 * wheel's spin, and stopping from the upgrade menu. Input takes two stages, since the joystick
 * reads the keys in a frame update and the movement applies the stick in a physics step. The
 * helpers exist to step through these in order: Press sets keys, a frame lets the stick read them,
 * and RunPhysicsSteps lets the vehicle react. Tests then compare the rigidbody, wheel base, body
 * and wheel, which BuildVehicle keeps as pointers into the scene's world.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/Movement.h"
#include "game/demolisher/WheelRotating.h"
#include "tests/game/GameScene.h"

using engine::Key;
using engine::Vec3;

namespace {

constexpr float Tolerance = 1e-4f;

class MovementTest : public ::testing::Test {
protected:
    // A vehicle on a frictionless, gravity-free ground plane: its wheel base and body under the
    // root, a wheel under the wheel base.
    void BuildVehicle(float speed, float bodyRotateTime) {
        // Set before Build, because the vehicle takes its stats from these when the scene starts.
        scene.startParams->StartSpeed = speed;
        scene.startParams->BodyRotateTime = bodyRotateTime;
        scene.Build([&] {
            engine::SceneObject& root = scene.world.CreateObject("Demolisher");
            rigidbody = &root.AddComponent<engine::Rigidbody>();
            root.AddComponent<engine::BoxCollider>();
            demolisher = &root.AddComponent<game::Demolisher>();
            movement = &root.AddComponent<game::Movement>();
            wheelBase = &scene.world.CreateObject("WheelBase", &root.transform()).transform();
            body = &scene.world.CreateObject("Body", &root.transform()).transform();
            wheel =
                &scene.world.CreateObject("Wheel", wheelBase).AddComponent<game::WheelRotating>();
            game::test::SetField(*movement, "_wheelBase", &wheelBase->sceneObject());
            game::test::SetField(*movement, "_body", &body->sceneObject());
            scene.gameManager->Demolisher = demolisher;
        });
    }

    void Press(const std::vector<Key>& keys, bool down = true) {
        for (Key k : keys)
            scene.input->SetKey(k, down);
    }

    // Runs frames until `steps` more physics steps have run.
    void RunPhysicsSteps(uint64_t steps) {
        // Counts physics steps instead of frames, because a frame need not contain exactly one. If
        // a frame runs several, this can end past the target.
        const uint64_t until = scene.world.clock().physicsStepCount + steps;
        while (scene.world.clock().physicsStepCount < until)
            scene.world.RunFrames(1);
    }

    // Runs frames until the joystick reads the keys, then one more physics step.
    void SettleInput() {
        scene.world.RunFrames(1);
        RunPhysicsSteps(1);
    }

    static void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = Tolerance) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    testscene::GameScene scene;
    engine::Rigidbody* rigidbody = nullptr;
    game::Demolisher* demolisher = nullptr;
    game::Movement* movement = nullptr;
    engine::Transform* wheelBase = nullptr;
    engine::Transform* body = nullptr;
    game::WheelRotating* wheel = nullptr;
};

struct DriveCase {
    const char* name;
    std::vector<Key> keys;
    Vec3 initialVelocity;
    // The vertical part is expected too, as the drive must leave it alone.
    Vec3 expectedVelocity;  // at speed 8
};

TEST_F(MovementTest, StickSetsGroundVelocityKeepsVerticalAndTurnsWheelBase) {
    // Two keys together still give full speed and no more: 8 x 0.7071 = 5.66 on each axis, which
    // is 8 along the diagonal.
    const float diagonal = 8.0f * 0.70710678f;
    const DriveCase cases[] = {
        {"full right", {Key::Right}, Vec3(0.0f), Vec3(8, 0, 0)},
        {"full up", {Key::Up}, Vec3(0.0f), Vec3(0, 0, 8)},
        {"down left", {Key::Down, Key::Left}, Vec3(0.0f), Vec3(-diagonal, 0, -diagonal)},
        {"right while falling", {Key::Right}, Vec3(0, -2, 0), Vec3(8, -2, 0)},
    };
    BuildVehicle(8.0f, 0.3f);
    scene.world.RunFrames(2);
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys stay down until released, so those of the case before must go first.
        Press({Key::Up, Key::Down, Key::Left, Key::Right}, false);
        Press(c.keys);
        scene.world.RunFrames(1);  // the stick reads the keys in its frame update
        // Set after the frame, or a step inside that frame would already have changed it. The next
        // step replaces x and z and keeps y.
        rigidbody->SetVelocity(c.initialVelocity);
        RunPhysicsSteps(1);

        ExpectNear(rigidbody->velocity(), c.expectedVelocity);
        // The heading follows the whole velocity, vertical part included: for (8, -2, 0) the wheel
        // base points along about (0.97, -0.24, 0), slightly downward.
        ExpectNear(wheelBase->forward(), glm::normalize(c.expectedVelocity));
        EXPECT_TRUE(movement->IsMoving);
    }
}

TEST_F(MovementTest, ReleasingTheStickStopsAtTheNextStepAndTheWheelsWithinAFrame) {
    BuildVehicle(8.0f, 0.3f);
    Press({Key::Right});
    scene.world.RunFrames(10);
    ASSERT_TRUE(movement->IsMoving);

    Press({Key::Right}, false);
    SettleInput();
    EXPECT_FALSE(movement->IsMoving);
    ExpectNear(rigidbody->velocity(), Vec3(0.0f));

    scene.world.RunFrames(1);  // the wheel copies the state in its frame update
    // Taken after the wheel has seen the stop; one frame earlier it could still be turning.
    const engine::Quat spin = wheel->transform().localRotation();
    const Vec3 heading = wheelBase->forward();
    scene.world.RunFrames(10);
    EXPECT_LT(engine::QuatAngle(spin, wheel->transform().localRotation()), Tolerance);
    ExpectNear(wheelBase->forward(), heading);  // the heading stays as it was
}

TEST_F(MovementTest, StoppedVehicleIgnoresTheStickUntilReleased) {
    BuildVehicle(8.0f, 0.3f);
    Press({Key::Up});
    scene.world.RunFrames(10);
    ASSERT_TRUE(movement->IsMoving);

    // Raised with the key held down, so the test shows that the stop wins over live input.
    scene.upgradeMenu->OnStopMovementEvent.Raise();
    EXPECT_EQ(rigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(scene.joystick->Vertical(), 0.0f) << "the stick is let go";
    const Vec3 stoppedAt = rigidbody->position();
    scene.world.RunFrames(30);  // the key is still held
    EXPECT_FALSE(movement->IsMoving);
    ExpectNear(rigidbody->velocity(), Vec3(0.0f));
    ExpectNear(rigidbody->position(), stoppedAt);

    scene.upgradeMenu->OnStartMovementEvent.Raise();
    // Driving again lifts the freeze on x and z only; height and rotation stay locked.
    EXPECT_EQ(rigidbody->constraints(), engine::RigidbodyConstraints::FreezePositionY |
                                            engine::RigidbodyConstraints::FreezeRotation);
    // The key was not pressed anew: the stick picks up the held one once movement is allowed.
    SettleInput();
    EXPECT_TRUE(movement->IsMoving);
    ExpectNear(rigidbody->velocity(), Vec3(0, 0, 8));
}

TEST_F(MovementTest, BodyFinishesTurningWithinTheRotateTimeAfterRelease) {
    const float rotateTime = 0.5f;
    BuildVehicle(8.0f, rotateTime);
    Press({Key::Right});
    // A single deflected step is enough to turn the wheel base to +x, while the body has only
    // begun its turn.
    SettleInput();
    Press({Key::Right}, false);
    SettleInput();  // the last deflected step's turn is running
    ASSERT_FALSE(movement->IsMoving);
    const float left = engine::QuatAngle(body->rotation(), wheelBase->rotation());
    EXPECT_GT(left, 1.0f) << "the body turns after the wheel base, not with it";

    // Counted from after the release, so the turn has to finish without further input.
    scene.world.RunSeconds(rotateTime);
    EXPECT_LT(engine::QuatAngle(body->rotation(), wheelBase->rotation()), 0.01f);
    ExpectNear(body->forward(), Vec3(1, 0, 0), 1e-3f);
}

TEST_F(MovementTest, WheelSpinsTwentyFiveDegreesPerSecondPerUnitOfSpeed) {
    BuildVehicle(4.0f, 0.3f);
    Press({Key::Up});
    scene.world.RunFrames(5);
    ASSERT_TRUE(movement->IsMoving);
    // Speed 4 x 25 = 100 degrees per second.
    EXPECT_FLOAT_EQ(wheel->speed, 100.0f);

    const engine::Quat before = wheel->transform().localRotation();
    // The expected angle is taken from the physics steps that really ran, so it does not rest on
    // how many fall into 30 frames.
    const uint64_t stepsBefore = scene.world.clock().physicsStepCount;
    scene.world.RunFrames(30);
    const auto steps = static_cast<float>(scene.world.clock().physicsStepCount - stepsBefore);
    // The rotation added since the first reading. Its axis must be +x; spinning backward would
    // give the same angle but the opposite axis.
    const engine::Quat turned = wheel->transform().localRotation() * glm::inverse(before);
    EXPECT_NEAR(engine::QuatAngle(before, wheel->transform().localRotation()),
                100.0f * steps * scene.world.clock().fixedDeltaTime, 1e-2f);
    ExpectNear(glm::normalize(glm::axis(turned)), Vec3(1, 0, 0));
}

}  // namespace
