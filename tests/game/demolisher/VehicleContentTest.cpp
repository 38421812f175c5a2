#include <gtest/gtest.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/motion/LineRenderer.h"
#include "engine/motion/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Input.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/demolisher/Movement.h"
#include "game/demolisher/WheelRotating.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "tests/game/ContentWorld.h"

using engine::Vec3;

namespace {

// The driving, the ball, its chain and the buildings as a scene file writes them: a vehicle, a
// chain with its ball, a house of two walls and a column, and a single-piece hut.
class VehicleContentTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    void SetUp() override {
        engine::BuildList list;
        list.scenes.push_back({"vehicle", "game/vehicle.json"});
        UseScenes(list).LoadSceneNow(0);
        world.RunFrames(1);
    }

    engine::SceneObject& Object(const char* path) {
        engine::SceneObject* object = world.Find(path);
        if (!object) {
            ADD_FAILURE() << "no object " << path;
            std::abort();  // the fixture file and this test disagree
        }
        return *object;
    }
    template <class T>
    T& Get(const char* path) {
        T* component = Object(path).GetComponent<T>();
        if (!component) {
            ADD_FAILURE() << "no " << typeid(T).name() << " on " << path;
            std::abort();
        }
        return *component;
    }
};

TEST_F(VehicleContentTest, AScenesVehicleDrivesSwingsAndBreaksWhatItHits) {
    auto& menu = *game::UIManager::Instance->InGameMenu;
    EXPECT_EQ(menu.BuildPartsCount(), 4) << "three parts and the hut";

    // Driving: the wheel base and body references and the start speed come from the file.
    engine::Input::Of(world).SetKey(engine::Key::Right, true);
    world.RunFrames(5);
    auto& movement = Get<game::Movement>("Demolisher");
    EXPECT_TRUE(movement.IsMoving);
    EXPECT_NEAR(Get<engine::Rigidbody>("Demolisher").velocity().x, 6.0f, 1e-4f);
    EXPECT_NEAR(Object("Demolisher/WheelBase").transform().forward().x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Get<game::WheelRotating>("Demolisher/WheelBase/Wheel").speed, 150.0f);

    // The ball swings into the hut: the hut breaks into its pieces and plays nothing it lacks.
    auto& ballBody = Get<engine::Rigidbody>("Chain/Ball");
    ballBody.SetVelocity(Vec3(-10, 0, 0));
    world.RunSeconds(0.5f);
    EXPECT_EQ(Get<engine::ParticleSystem>("Chain/Ball/HitVFX").playCount(), 1);
    EXPECT_TRUE(Object("Hut/Pieces/Piece").activeSelf());
    EXPECT_FALSE(Get<engine::BoxCollider>("Hut").enabled());

    // The chain follows the ball.
    auto& line = Get<engine::LineRenderer>("Chain");
    EXPECT_EQ(line.GetPosition(1), Object("Chain/Ball").transform().position());

    // The column carries the two walls named in the file.
    Get<game::BuildPart>("House/WallA/Part").HP = 0.0f;
    Get<game::BuildPart>("House/WallB/Part").HP = 0.0f;
    world.RunFrames(2);
    EXPECT_TRUE(Object("House/Column/Fragments").activeSelf());
    EXPECT_EQ(menu.BrokenBuildPartsCount(), 4);
}

}  // namespace
