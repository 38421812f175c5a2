// The vehicle is never hidden: a real house of the first level put between the camera and the
// vehicle, drawn offscreen, leaves the vehicle's pixels showing through it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/motion/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/view/Rendering.h"
#include "game/core/GameManager.h"
#include "game/core/SeeThrough.h"
#include "game/core/Tags.h"
#include "game/demolisher/Demolisher.h"
#include "tests/game/ContentWorld.h"

namespace {

struct Rgb {
    int r, g, b;
    int DistanceTo(const Rgb& o) const {
        return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b);
    }
};

class SeeThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("SDL_VIDEODRIVER");
        if (before) driverBefore = before;
        hadDriver = before != nullptr;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = engine::Window::Open(engine::WindowOptions{}, &error);
        ASSERT_TRUE(window) << "cannot render offscreen: " << error;
        content.world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder,
                                                      content.world, *window);
        content.UseScenes().LoadSceneNow(1);
        content.RunFrames(120);  // the camera settles behind the vehicle
    }
    void TearDown() override {
        window.reset();
        if (hadDriver)
            setenv("SDL_VIDEODRIVER", driverBefore.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    // The pixel where `point` shows, after a frame.
    Rgb PixelAt(const engine::Vec3& point) {
        content.RunFrames(1);
        int width = 0, height = 0;
        window->ReadPixels(pixels, width, height);
        const engine::Camera* camera = engine::Camera::Main();
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const engine::Vec4 clip =
            camera->ProjectionMatrix(aspect) * camera->ViewMatrix() * engine::Vec4(point, 1.0f);
        const int x = static_cast<int>((clip.x / clip.w + 1.0f) * 0.5f * width);
        const int y = static_cast<int>((1.0f - clip.y / clip.w) * 0.5f * height);
        EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << "on screen";
        const uint8_t* p = &pixels[(static_cast<size_t>(std::clamp(y, 0, height - 1)) * width +
                                    static_cast<size_t>(std::clamp(x, 0, width - 1))) *
                                   4];
        return {p[0], p[1], p[2]};
    }

    std::string driverBefore;
    bool hadDriver = false;
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    std::unique_ptr<engine::Window> window;
    std::vector<uint8_t> pixels;
};

TEST_F(SeeThroughTest, AHouseBetweenTheCameraAndTheVehicleFadesSoTheVehicleShows) {
    engine::World& world = content.world;
    std::vector<game::SeeThrough*> found;
    world.FindObjectsOfType(found);
    ASSERT_EQ(found.size(), 1u) << "the level scene places it";
    game::SeeThrough& seeThrough = *found[0];
    game::Demolisher* vehicle = game::GameManager::Instance->Demolisher.Get();
    engine::SceneObject* house = world.Find("Island1/Buildings/TwoStorey4");
    ASSERT_TRUE(vehicle && house);

    // The vehicle out on the island where the house stood, the follow camera behind it, and the
    // navigation arrow that hovers over it put away so that the vehicle's own pixels show.
    const engine::Vec3 aside = house->transform().position();
    const engine::Vec3 away = aside + engine::Vec3(200, 0, 0);
    house->transform().SetPosition(away);
    vehicle->transform().SetPosition(aside + engine::Vec3(0, vehicle->transform().position().y, 0));
    if (engine::Transform* arrow = vehicle->transform().Find("Arrow"))
        arrow->sceneObject().SetActive(false);
    // So are the ball and its chain, which swing over the vehicle from frame to frame.
    std::vector<engine::MeshRenderer*> meshes;
    world.FindObjectsOfType(meshes, true);
    for (engine::MeshRenderer* m : meshes)
        if (m->sceneObject().CompareTag(game::Tags::Ball)) m->SetEnabled(false);
    std::vector<engine::LineRenderer*> lines;
    world.FindObjectsOfType(lines, true);
    for (engine::LineRenderer* line : lines)
        line->SetEnabled(false);
    content.RunFrames(180);

    // The house moved onto the line of sight, just clear of the vehicle.
    const engine::Vec3 target = vehicle->transform().position() + engine::Vec3(0, 0.6f, 0);
    const engine::Vec3 eye = engine::Camera::Main()->transform().position();
    engine::Vec3 towardsCamera = eye - target;
    towardsCamera.y = 0.0f;
    towardsCamera = glm::normalize(towardsCamera);
    const engine::Vec3 between(target.x + 4.0f * towardsCamera.x, aside.y,
                               target.z + 4.0f * towardsCamera.z);

    const Rgb vehicleAlone = PixelAt(target);

    seeThrough.SetEnabled(false);
    house->transform().SetPosition(between);
    content.RunFrames(5);
    const Rgb hidden = PixelAt(target);
    ASSERT_GT(hidden.DistanceTo(vehicleAlone), 60) << "the house stands in the way";

    seeThrough.SetEnabled(true);
    content.RunFrames(30);
    EXPECT_GT(seeThrough.fadedCount(), 0);
    const Rgb seen = PixelAt(target);
    EXPECT_LT(seen.DistanceTo(vehicleAlone), hidden.DistanceTo(vehicleAlone) / 2)
        << "the vehicle shows through: alone " << vehicleAlone.r << "," << vehicleAlone.g << ","
        << vehicleAlone.b << " hidden " << hidden.r << "," << hidden.g << "," << hidden.b
        << " seen " << seen.r << "," << seen.g << "," << seen.b;

    // Out of the way again: the house is solid once more.
    house->transform().SetPosition(away);
    content.RunFrames(30);
    EXPECT_EQ(seeThrough.fadedCount(), 0);
    std::vector<engine::MeshRenderer*> renderers;
    house->GetComponentsInChildren(renderers, true);
    for (const engine::MeshRenderer* r : renderers)
        EXPECT_EQ(r->fade(), 1.0f);
}

}  // namespace
