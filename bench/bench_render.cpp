// Renderer cost: collecting a frame's draw list from the world, and a whole frame drawn offscreen
// (Mesa's llvmpipe here), with heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Window.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"

using namespace engine;

namespace {

// A camera over a grid of coloured boxes (building parts) and a HUD of a bar and a label.
void BuildScene(World& world, int boxes) {
    // The camera stands 25 up and 30 back, tilted down by 40 degrees, so that it looks over the
    // grid around the origin.
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetLocalPosition({0, 25, -30});
    cam.transform().SetLocalEulerAngles({40, 0, 0});
    cam.AddComponent<Camera>();
    // For 1000 boxes the side is 32. Spaced 1.2 apart and moved back by 32 * 0.6 = 19.2, the
    // columns run from -19.2 to 18.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
    for (int i = 0; i < boxes; ++i) {
        // Created without a parent and named "Part", which the shadow benchmark relies on to find
        // them among the roots.
        SceneObject& o = world.CreateObject("Part");
        o.transform().SetLocalPosition({static_cast<float>(i % side) * 1.2f - side * 0.6f, 0.5f,
                                        static_cast<float>(i / side) * 1.2f - side * 0.6f});
        // Every third part is a sphere, so the draw list mixes two meshes.
        o.AddComponent<MeshFilter>().SetPrimitive(i % 3 == 0 ? PrimitiveType::Sphere
                                                             : PrimitiveType::Box);
        // Red takes seven values from 0.3 to 0.9, so the parts do not share a single colour.
        o.AddComponent<MeshRenderer>().SetColor(
            {0.3f + 0.7f * static_cast<float>(i % 7) / 7.0f, 0.5f, 0.4f, 1.0f});
    }
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& bar = world.CreateObject("Bar", &canvas.transform());
    bar.transform().SetLocalPosition({540, 1780, 0});
    Image& image = bar.AddComponent<Image>();
    image.SetSize({800, 60});
    image.SetFilled(true);
    // A partly filled bar, so the image is neither empty nor whole.
    image.SetFillAmount(0.4f);
    SceneObject& label = world.CreateObject("Cash", &canvas.transform());
    label.transform().SetLocalPosition({540, 1660, 0});
    Text& text = label.AddComponent<Text>();
    text.SetSize({800, 120});
    text.SetText("Cash 12345");
    text.SetFontSize(100);
}

// Times only the collecting on the CPU; no window or renderer is involved. The world is not
// stepped in the loop, so the same scene is collected again and again into the same list.
void BM_CollectDrawList(benchmark::State& state) {
    World world;
    BuildScene(world, static_cast<int>(state.range(0)));
    world.RunFrames(1);
    SceneDraw scene;
    DrawList list;
    scene.Collect(world, list);  // warm: the list's buffers reach their size
    // Read once before the loop, so the difference covers the iterations together and is divided
    // by their number.
    const long before = bench::Allocations();
    for (auto _ : state) {
        scene.Collect(world, list);
        // Keeps the compiler from dropping a list that nobody reads.
        benchmark::DoNotOptimize(list.meshes.data());
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CollectDrawList)->Arg(100)->Arg(1000);

// The same with every part a falling body over a static ground: one shadow cast each.
void BM_CollectDrawListWithShadows(benchmark::State& state) {
    World world;
    // Added before the scene is built, so the physics is in place when the colliders and bodies
    // arrive.
    world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    BuildScene(world, static_cast<int>(state.range(0)));
    SceneObject& ground = world.CreateObject("Ground");
    // The ground is 1 thick and centred at -0.5, so its top is at 0, and 200 across reaches well
    // beyond the largest grid.
    ground.transform().SetLocalPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({200, 1, 200});
    // The name test leaves out the camera, the canvas and the ground, which are roots as well.
    // Without it the ground would become a falling body too.
    for (Transform* root : world.roots())
        if (root->sceneObject().name() == "Part") {
            root->sceneObject().AddComponent<BoxCollider>();
            // Without gravity the parts stay at their height during the warm frames.
            root->sceneObject().AddComponent<Rigidbody>().SetUseGravity(false);
        }
    world.RunFrames(2);  // one physics step puts the colliders into Bullet
    SceneDraw scene;
    DrawList list;
    scene.Collect(world, list);
    const long before = bench::Allocations();
    for (auto _ : state) {
        scene.Collect(world, list);
        benchmark::DoNotOptimize(list.shadows.data());
    }
    // The size of the last list, to be compared with the number of parts.
    state.counters["shadows"] = static_cast<double>(list.shadows.size());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                           static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CollectDrawListWithShadows)->Arg(100)->Arg(1000);

// Draws complete frames into an offscreen window, so time spent in stepping, collecting, drawing
// and reading back is measured together.
void BM_DrawFrameOffscreen(benchmark::State& state) {
    // SDL chooses its video driver when it starts, so this has to come before the window opens.
    // The 1 replaces a value already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = Window::Open(WindowOptions{}, &error);
    if (!window) {
        // A machine without offscreen GL marks this benchmark as skipped instead of ending the
        // whole program.
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    {
        // The inner scope destroys the world before the window, which its render system refers to.
        World world;
        BuildScene(world, static_cast<int>(state.range(0)));
        world.AddSystem<RenderSystem>(RenderSystem::SystemOrder, world, *window);
        // Two frames run untimed so that first-use work does not count.
        world.RunFrames(2);
        // Kept outside the loop, so the buffer is used again by later frames.
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        const long before = bench::Allocations();
        for (auto _ : state) {
            world.Step(1.0f / 60.0f);
            // Reading back waits for the GPU, so the frame is timed whole.
            window->ReadPixels(pixels, w, h);
        }
        state.counters["allocs/frame"] =
            benchmark::Counter(static_cast<double>(bench::Allocations() - before) /
                               static_cast<double>(state.iterations()));
    }
}
// A whole frame is shown in milliseconds, unlike the collecting benchmarks, which keep the default
// unit.
BENCHMARK(BM_DrawFrameOffscreen)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
