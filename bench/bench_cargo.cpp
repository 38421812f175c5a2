// Magnetic collection: the frame in which the field sweeps ready loot onto the cargo, per loot
// item taken, with the heap allocations of that frame once the pools are warm.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/KeyValueStore.h"
#include "engine/motion/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Rendering.h"
#include "game/GameTypes.h"
#include "game/buildings/SomeItem.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/MagneticField.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/object_pool/ComponentPool.h"

using namespace engine;
using namespace game;

namespace {

// Shared by the loot, the field's mask and the query benchmark, which must agree for loot to be
// found.
constexpr int LootLayer = 8;

// The field's references are set the way content sets them.
struct RefSetter final : FieldVisitor {
    SceneObject* target = nullptr;
    float size = 1.0f;
    void Float(std::string_view n, float& v) override {
        if (n == "fieldSize") v = size;
    }
    void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                      Component* (*find)(const SceneObject&)) override {
        v = find(*target);
    }
};

// The world that the benchmarks here share: a vehicle with a magnetic field and a cargo stack,
// loot lying in front of it, and a pool of stack items. The constructor ends with the loot aged
// and the cargo open but empty, so the next frame is the collecting one.
struct Scene {
    std::string savePath =
        (std::filesystem::temp_directory_path() / "rubble-bench-cargo.db").string();
    World world;
    ItemStack* cargo = nullptr;
    ComponentPool<ItemBase>* pool = nullptr;
    std::vector<SomeItem*> loot;

    explicit Scene(int lootCount) {
        // A file left by an earlier run is removed, so no old progress changes the measurement.
        std::filesystem::remove(savePath);
        SetSaveStore(KeyValueStore::Open(savePath));
        RegisterGameTypes(ComponentRegistry::Instance());
        InstallEngineSystems(world);
        // Without gravity the loot stays where it is placed during the waiting frames.
        world.GetSystem<PhysicsWorld>()->SetGravity(Vec3(0.0f));
        // One config with a single visual is shared by the whole loot.
        ItemConfigRef config = std::make_shared<ItemConfigBase>();
        Visual v;
        v.OnMeshRendererChanged();
        config->Visuals().push_back(v);
        {
            // Objects are created and wired inside this scope; ItemPool::Instance() and the first
            // frame come after it has closed.
            World::ActivationBatch batch(world);
            SceneObject& parked = world.CreateObject("Templates");
            // The template hangs under an inactive parent, so it is not active in the scene itself
            // and only serves as the pool's model.
            parked.SetActive(false);
            SceneObject& t = world.CreateObject("StackItem", &parked.transform());
            t.AddComponent<MeshFilter>();
            t.AddComponent<MeshRenderer>();
            t.AddComponent<ItemMoverLocal>().SetEnabled(false);
            t.AddComponent<ItemMoverTransform>().SetEnabled(false);
            t.AddComponent<Animator>();
            t.AddComponent<ItemAnim>();
            ItemBase& itemTemplate = t.AddComponent<ItemBase>();
            ItemPool& itemPool = world.CreateObject("ItemPool").AddComponent<ItemPool>();
            RefSetter templateSetter;
            // The pool's component references are resolved on the template object, which is why
            // its components are added first.
            templateSetter.target = &t;
            itemPool.Fields(templateSetter);
            (void)itemTemplate;

            SceneObject& vehicle = world.CreateObject("Demolisher");
            // Kinematic, so contacts and forces do not push the vehicle away from the loot.
            vehicle.AddComponent<Rigidbody>().SetIsKinematic(true);
            vehicle.AddComponent<Demolisher>();
            MagneticField& field = vehicle.AddComponent<MagneticField>();
            // The mask wants the layer's bit, while SetLayer below takes the plain index.
            field.LayerMask = LayerBit(LootLayer);
            SceneObject& stackObject = world.CreateObject("Cargo", &vehicle.transform());
            cargo = &stackObject.AddComponent<ItemStack>();
            cargo->SetContainer(&stackObject.transform());
            cargo->SetCapacity(lootCount);
            RefSetter refs;
            // The field's component references are looked up on the cargo object, where the
            // ItemStack sits.
            refs.target = &stackObject;
            refs.size = 2.0f;
            field.Fields(refs);

            for (int i = 0; i < lootCount; ++i) {
                SceneObject& l = world.CreateObject("Loot");
                l.SetTag("Item");
                l.SetLayer(LootLayer);
                // Rows of five, 0.3 apart, starting 2 ahead of the vehicle. Item 7 has column 2
                // and row 1, so it lies at x = 0 and z = 2.3; the last of 50 lies at z = 4.7.
                l.transform().SetPosition(
                    Vec3(0.3f * static_cast<float>(i % 5) - 0.6f, 0.0f, 2.0f + 0.3f * (i / 5)));
                l.AddComponent<SphereCollider>().SetRadius(0.1f);
                SomeItem& item = l.AddComponent<SomeItem>();
                item.Load(config);
                loot.push_back(&item);
            }
        }
        // Kept as a pointer so that Reset can hand popped items back to the pool they came from.
        pool = ItemPool::Instance()->ObjectPool();
        // Lie there until ready, hidden from the sweep by a full cargo.
        cargo->SetCapacity(0);
        // 60 frames of 0.02 s let 1.2 s pass for the loot.
        world.RunFrames(60, 0.02f);
        cargo->SetCapacity(lootCount);
    }
    // The body runs before the members are destroyed, so the store is replaced while the world
    // still lives, and the file is deleted after that.
    ~Scene() {
        SetSaveStore(nullptr);
        std::filesystem::remove(savePath);
    }

    // Back to the start: the cargo emptied into the pool, the loot lying again.
    void Reset() {
        // Popping goes on until the stack reports that it is empty. Only the active state of the
        // loot is restored, not its position.
        ItemBase* item = nullptr;
        while (cargo->TryPopItem(item))
            pool->Put(item);
        for (SomeItem* l : loot)
            l->sceneObject().SetActive(true);
    }
};

// Times exactly one world step per iteration, the one in which the sweep finds the loot. Emptying
// the cargo happens between the steps and enters neither the time nor the allocation count.
void BM_CollectFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    scene.world.RunFrames(1, 0.02f);  // warm: every stack item has flown once
    // The second warm frame takes its stack items from the refilled pool, as the measured frames
    // do.
    scene.Reset();
    scene.world.RunFrames(1, 0.02f);
    long allocations = 0, collected = 0, frames = 0;
    for (auto _ : state) {
        // The timer stops for the reset, and the allocation counter is read only after it.
        state.PauseTiming();
        scene.Reset();
        state.ResumeTiming();
        const long before = bench::Allocations();
        scene.world.Step(0.02f);
        allocations += bench::Allocations() - before;
        // The cargo was emptied just before, so its count is what this one step took.
        collected += scene.cargo->Count();
        ++frames;
    }
    // An average below the benchmark's argument means that loot was left lying.
    state.counters["collected/frame"] =
        frames ? static_cast<double>(collected) / static_cast<double>(frames) : 0.0;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_CollectFrame)->Arg(10)->Arg(50);

// The same scene with nothing to collect (the cargo is full): what a frame costs without the
// sweep, the baseline of the figures above.
void BM_FullCargoFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    // Closes the cargo that the constructor opened, before a frame could collect the loot.
    scene.cargo->SetCapacity(0);
    scene.world.RunFrames(1, 0.02f);
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        scene.world.Step(0.02f);
        allocations += bench::Allocations() - before;
        ++frames;
    }
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_FullCargoFrame)->Arg(50);

// The sweep's physics query on its own, over the same lying loot.
void BM_SweepQuery(benchmark::State& state) {
    // No frame runs after the constructor, so the loot is still in place, and its colliders have
    // been through 60 frames.
    Scene scene(static_cast<int>(state.range(0)));
    PhysicsWorld* physics = scene.world.GetSystem<PhysicsWorld>();
    long allocations = 0, queries = 0, hits = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        // The result list is created and freed between the two counter reads, so its memory
        // counts. Adding its size to hits also keeps the query from being optimized away.
        hits += static_cast<long>(
            physics->SphereCastAll(Vec3(0.0f), 2.0f, Vec3(0, 0, 1), 10.0f, LayerBit(LootLayer))
                .size());
        allocations += bench::Allocations() - before;
        ++queries;
    }
    // Hits per query show how much of the loot the sphere passed over, to be compared with the
    // argument.
    state.counters["hits"] = queries ? static_cast<double>(hits) / static_cast<double>(queries) : 0;
    state.counters["allocs/query"] =
        queries ? static_cast<double>(allocations) / static_cast<double>(queries) : 0.0;
}
BENCHMARK(BM_SweepQuery)->Arg(50);

}  // namespace

BENCHMARK_MAIN();
