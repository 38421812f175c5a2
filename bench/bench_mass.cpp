// Mass destruction: N loot items over the first level's island, thrown up every second and a
// half so that all of them are in the air or landing, drawn offscreen at 540 x 960 with the
// game's own frame loop (the real frame time, at most four physics steps a frame and no more
// than a thirtieth of a second of them, as the game steps a window at its own pace). Prints the
// drawn frames per second, how much of the real time the game kept (below 1 when frames were so
// long that it slowed down) and the heap calls per frame, beside the budgets; then the same
// headless (no drawing, so the heap calls are ours and Bullet's only, not the GL driver's).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/LevelScene.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

void ThrowUp(const std::vector<game::SomeItem*>& loot) {
    for (size_t i = 0; i < loot.size(); ++i)
        if (auto* rb = loot[i]->GetComponent<engine::Rigidbody>())
            rb->SetVelocity(engine::Vec3(0.0f, 3.0f + static_cast<float>(i % 7), 0.0f));
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEnabled(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    std::vector<int> counts = {1000, 3000, 10000};
    if (argc > 1) counts = {std::atoi(argv[1])};
    std::printf("%7s %10s %10s %10s %11s %12s  %s\n", "loot", "frames/s", "ms median", "ms worst",
                "game/real", "allocs/frame", "budget");
    for (const bool windowed : {true, false})
        for (const int n : counts) {
            std::unique_ptr<engine::Window> window;
            if (windowed && !(window = bench::OpenUncappedWindow())) return 1;
            {
                bench::LevelScene scene("mass");
                if (window) scene.DrawInto(*window);
                scene.world.clock().maximumPhysicsSteps = 4;  // as the game runs
                scene.DropLoot(n);
                auto frame = [&](float dt) {
                    scene.world.Step(dt);
                    if (window) window->Present(engine::Window::Uncapped);
                };
                // Played in with fixed frames: landed, then thrown as the measurement throws, so
                // that the pools (Bullet's blocks come back to BulletAllocator's free lists) have
                // reached their size.
                for (int i = 0; i < 240; ++i)
                    frame(1.0f / 60.0f);
                for (int round = 0; round < 4; ++round) {
                    ThrowUp(scene.loot);
                    for (int i = 0; i < 90; ++i)
                        frame(1.0f / 60.0f);
                }
                // Measured: the real frame time, as the game steps it.
                if (windowed) scene.world.clock().physicsBudgetSeconds = 1.0 / 30.0;
                constexpr double MeasuredSeconds = 6.0;
                std::vector<double> ms;
                ms.reserve(1 << 20);  // the measurement itself allocates nothing while it runs
                const double gameStart = scene.world.clock().time;
                const long allocsBefore = bench::Allocations();
                const auto start = Clock::now();
                auto last = start;
                float dt = 1.0f / 60.0f;
                double sinceThrow = 0.0;
                while (std::chrono::duration<double>(Clock::now() - start).count() <
                       MeasuredSeconds) {
                    if (sinceThrow >= 1.5) {
                        ThrowUp(scene.loot);
                        sinceThrow = 0.0;
                    }
                    frame(dt);
                    const auto now = Clock::now();
                    // Headless runs step fixed frames, as the game's headless mode does.
                    const float real = std::chrono::duration<float>(now - last).count();
                    dt = windowed ? real : 1.0f / 60.0f;
                    last = now;
                    ms.push_back(real * 1000.0);
                    sinceThrow += scene.world.clock().deltaTime;
                }
                const double real = std::chrono::duration<double>(Clock::now() - start).count();
                const long allocs = bench::Allocations() - allocsBefore;
                const double game = scene.world.clock().time - gameStart;
                std::vector<double> sorted = ms;
                std::sort(sorted.begin(), sorted.end());
                const char* budget = !windowed    ? "0 allocs (headless)"
                                     : n == 3000  ? ">= 60 fps"
                                     : n == 10000 ? ">= 20 fps"
                                                  : "";
                std::printf("%7d %10.1f %10.2f %10.2f %11.2f %12.2f  %s\n", n,
                            static_cast<double>(ms.size()) / real, sorted[sorted.size() / 2],
                            sorted.back(), game / real, static_cast<double>(allocs) / ms.size(),
                            budget);
                std::fflush(stdout);
            }
        }
    return 0;
}
