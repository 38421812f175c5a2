// Tween manager throughput, and heap allocations per frame once the record pool has grown.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/Tween.h"

using namespace engine;

// Every object restarts a short move and a rotation each frame, as the vehicle's body turn does.
static void BM_TweensRestartedEveryFrame(benchmark::State& state) {
    World world;
    TweenManager::Of(world);
    std::vector<Transform*> targets;
    for (int i = 0; i < state.range(0); ++i)
        targets.push_back(&world.CreateObject("t").transform());
    auto frame = [&](int f) {
        for (Transform* t : targets) {
            Tween::MoveY(*t, static_cast<float>(f % 7), 0.1f);
            Tween::Rotate(*t, EulerToQuat(Vec3(0.0f, static_cast<float>(f), 0.0f)), 0.1f);
        }
        world.RunFrames(1);
    };
    for (int f = 0; f < 30; ++f)
        frame(f);  // grow the pool
    long allocations = 0;
    int frames = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        frame(frames++);
        allocations += bench::Allocations() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / std::max(frames, 1));
    state.counters["tweens"] = static_cast<double>(TweenManager::Of(world).activeCount());
}
BENCHMARK(BM_TweensRestartedEveryFrame)->Arg(100)->Arg(1000);

BENCHMARK_MAIN();
