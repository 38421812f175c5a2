// Steady frames of the first level with 0, 100 and 1 000 loot lying at rest: headless and
// windowed offscreen (540 x 960, uncapped), the time per frame and every heap allocation made
// during it (malloc, calloc, realloc and new: ours, Bullet's and the GL driver's), each beside
// its budget. Headless, also the magnetic field's sweep with the layer mask its content sets
// beside the same sweep over every layer.
#include "bench/AllocationCounter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/LevelScene.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Window.h"
#include "game/demolisher/MagneticField.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double msPerFrame = 0.0;  // median of the rounds
    double allocsPerFrame = 0.0;
};

// Rounds of frames once the loot has come to rest; the median round counts.
Figures Measure(bench::LevelScene& scene, engine::Window* window, int frames) {
    std::vector<double> rounds;
    long allocations = 0;
    int counted = 0;
    for (int round = 0; round < 5; ++round) {
        const long before = bench::Allocations();
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            scene.world.Step(1.0f / 60.0f);
            if (window) window->Present(engine::Window::Uncapped);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        allocations += bench::Allocations() - before;
        counted += frames;
        rounds.push_back(ms / frames);
    }
    std::sort(rounds.begin(), rounds.end());
    return {rounds[rounds.size() / 2], static_cast<double>(allocations) / counted};
}

// The field's own sweep, from where the vehicle stands, with a mask: microseconds and
// allocations per query.
Figures Sweep(bench::LevelScene& scene, bool contentMask) {
    game::MagneticField* field = scene.world.FindObjectOfType<game::MagneticField>();
    auto* physics = scene.world.GetSystem<engine::PhysicsWorld>();
    if (!field || !physics) return {};
    const engine::Transform& t = field->transform();
    const int mask = contentMask ? field->LayerMask : engine::AllLayers;
    constexpr int Queries = 20000;
    constexpr float FieldSize = 2.5f;  // as the vehicle's content sets it
    size_t hits = 0;
    const long before = bench::Allocations();
    const auto start = Clock::now();
    for (int i = 0; i < Queries; ++i)
        hits += physics
                    ->SphereCastAll(t.position(), FieldSize, t.forward(),
                                    game::MagneticField::SweepDistance, mask)
                    .size();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (hits == size_t(-1)) std::printf("?");
    return {us / Queries, static_cast<double>(bench::Allocations() - before) / Queries};
}

}  // namespace

int main() {
    engine::Log::SetEnabled(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::printf("%-10s %6s %12s %14s %10s %14s\n", "mode", "loot", "ms/frame", "frames/s", "allocs",
                "budget");
    for (const bool windowed : {false, true}) {
        for (const int loot : {0, 100, 1000}) {
            std::unique_ptr<engine::Window> window;
            if (windowed && !(window = bench::OpenUncappedWindow())) return 1;
            {
                bench::LevelScene scene(windowed ? "frame-window" : "frame-headless");
                if (window) scene.DrawInto(*window);
                scene.DropLoot(loot);
                scene.world.RunFrames(300);  // settles and sleeps; buffers reach their size
                const Figures f = Measure(scene, window.get(), windowed ? 60 : 600);
                const char* budget = !windowed      ? "0 allocs"
                                     : loot == 1000 ? ">= 60 fps, 0 allocs"
                                     : loot == 0    ? ">= 200 fps, 0 allocs"
                                                    : "0 allocs";
                std::printf("%-10s %6d %12.3f %14.0f %10.2f %14s\n",
                            windowed ? "windowed" : "headless", loot, f.msPerFrame,
                            1000.0 / f.msPerFrame, f.allocsPerFrame, budget);
                if (!windowed) {
                    const Figures masked = Sweep(scene, true);
                    const Figures all = Sweep(scene, false);
                    std::printf(
                        "%-10s %6d  sweep, loot layer: %6.2f us %5.2f allocs;  every "
                        "layer: %6.2f us %5.2f allocs  (budget 0 allocs)\n",
                        "", loot, masked.msPerFrame, masked.allocsPerFrame, all.msPerFrame,
                        all.allocsPerFrame);
                }
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
