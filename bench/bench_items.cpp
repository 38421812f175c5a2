// Stack-item pool and flights: time per operation, and heap allocations once everything is warm.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/motion/Animator.h"
#include "engine/view/Rendering.h"
#include "game/GameTypes.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "game/object_pool/ComponentPool.h"

using namespace engine;
using namespace game;

namespace {

struct Scene {
    World world;
    ItemBase* itemTemplate = nullptr;
    ItemConfigRef config = std::make_shared<ItemConfigBase>();

    Scene() {
        RegisterGameTypes(ComponentRegistry::Instance());
        SceneObject& parked = world.CreateObject("Templates");
        parked.SetActive(false);
        SceneObject& t = world.CreateObject("StackItem", &parked.transform());
        t.AddComponent<MeshFilter>();
        t.AddComponent<MeshRenderer>();
        t.AddComponent<ItemMoverLocal>();
        t.AddComponent<ItemMoverTransform>();
        t.AddComponent<Animator>();
        t.AddComponent<ItemAnim>();
        itemTemplate = &t.AddComponent<ItemBase>();
        Visual v;
        v.OnMeshRendererChanged();
        config->Visuals().push_back(v);
    }
};

// Taking a stack item and giving it back: what collecting and clearing cost once the pool is
// filled.
void BM_PoolGetPut(benchmark::State& state) {
    Scene scene;
    auto& pool = ComponentPool<ItemBase>::Get(scene.itemTemplate, 100);
    long allocations = 0;
    for (auto _ : state) {
        // Get and Put are paired, so an iteration leaves the pool as it found it and needs no
        // reset.
        const long before = bench::Allocations();
        ItemBase* item = pool.Get(Vec3(1, 0, 2), QuatIdentity());
        pool.Put(item);
        allocations += bench::Allocations() - before;
    }
    // kAvgIterations makes the library divide the sum by the number of iterations.
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoolGetPut);

// A cargo stack receiving a full load of flying items, frame by frame, until all have landed.
void BM_StackFlights(benchmark::State& state) {
    // Serves as pool size, stack capacity and number of items, so the stack is exactly full after
    // the adding loop.
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    auto& pool = ComponentPool<ItemBase>::Get(scene.itemTemplate, count);
    SceneObject& cargo = scene.world.CreateObject("Cargo");
    ItemStack& stack = cargo.AddComponent<ItemStack>();
    stack.SetContainer(&cargo.transform());
    stack.SetCapacity(count);
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            // Start points are spread over a 7 by 5 pattern so that flights differ: item 8 starts
            // at x = 4 and z = 5.
            ItemBase* item = pool.Get(Vec3(3.0f + i % 7, 0, 2.0f + i % 5), QuatIdentity());
            item->Load(scene.config);
            stack.AddItem(item, false);
        }
        // Read after the items are added, so only the frames count as allocating, although the
        // adding is part of the timed work.
        const long before = bench::Allocations();
        // 120 frames of 1/60 s give the flights 2 s. The outer counter runs on across iterations,
        // so it can divide the allocations of the whole run.
        for (int f = 0; f < 120; ++f, ++frames)
            scene.world.Step(1.0f / 60.0f);
        allocations += bench::Allocations() - before;
        // Emptying the stack is not timed. It has to be complete, because the next iteration adds
        // count items again.
        state.PauseTiming();
        ItemBase* item = nullptr;
        while (stack.TryPopItem(item))
            pool.Put(item);
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
// 20 and 100 items show how the cost of a frame grows with the load.
BENCHMARK(BM_StackFlights)->Arg(20)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
