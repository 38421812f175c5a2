// Spawning bodies onto a scene where many already lie: K new spheres created (object, collider,
// body) and the physics step they enter in, through the engine and with the same spheres in bare
// Bullet. Printed side by side with the budgets: 1 000 onto 3 000 within 20 ms, 10 onto 3 000
// within 0.3 ms, growing linearly.
//
// The bare side does the work the engine asks of Bullet: the ground is a static object put to
// sleep as the engine puts its static colliders, in the default filter group against all; the
// spheres have the same shape, mass, sleeping thresholds and continuous-detection settings; both
// step once by exactly Dt.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float Dt = 0.02f;
constexpr float Radius = 0.25f;
constexpr float Spacing = 0.6f;
constexpr int Side = 100;  // lying spheres per row; 3 000 make 30 rows

engine::Vec3 Lying(int i) {
    return {(i % Side) * Spacing - Side * Spacing * 0.5f, Radius,
            (i / Side) * Spacing - Side * Spacing * 0.5f};
}
// New ones drop from a layer above the lying ones.
engine::Vec3 Falling(int i) {
    return {(i % Side) * Spacing - Side * Spacing * 0.5f, 2.0f + (i / (Side * 40)) * Spacing,
            ((i / Side) % 40) * Spacing - Side * Spacing * 0.5f};
}

void LayerSpawn(benchmark::State& state) {
    const int lying = static_cast<int>(state.range(0));
    const int spawned = static_cast<int>(state.range(1));
    engine::World world;
    auto& physics = world.AddSystem<engine::PhysicsWorld>(engine::PhysicsWorld::SystemOrder);
    engine::SceneObject& ground = world.CreateObject("ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
    for (int i = 0; i < lying; ++i) {
        engine::SceneObject& o = world.CreateObject("lying");
        o.transform().SetPosition(Lying(i));
        o.AddComponent<engine::SphereCollider>().SetRadius(Radius);
        o.AddComponent<engine::Rigidbody>();
    }
    for (int i = 0; i < 150; ++i)
        physics.PhysicsStep(Dt);  // at rest and asleep
    std::vector<engine::SceneObject*> added;
    for (auto _ : state) {
        added.clear();
        {
            engine::World::ActivationBatch batch(world);
            for (int i = 0; i < spawned; ++i) {
                engine::SceneObject& o = world.CreateObject("spawned");
                o.transform().SetPosition(Falling(i));
                o.AddComponent<engine::SphereCollider>().SetRadius(Radius);
                o.AddComponent<engine::Rigidbody>();
                added.push_back(&o);
            }
        }
        physics.PhysicsStep(Dt);
        state.PauseTiming();
        for (engine::SceneObject* o : added)
            world.Destroy(*o);
        world.FlushDestroys();
        physics.PhysicsStep(Dt);
        state.ResumeTiming();
    }
}

void BareSpawn(benchmark::State& state) {
    const int lying = static_cast<int>(state.range(0));
    const int spawned = static_cast<int>(state.range(1));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    btBoxShape groundShape(btVector3(100, 0.5f, 100));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&ground, btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
    btSphereShape sphere(Radius);
    btVector3 inertia;
    sphere.calculateLocalInertia(1.0f, inertia);
    auto make = [&](const engine::Vec3& p) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &sphere, inertia);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(0.1f, 0.1f);
        body->setCcdMotionThreshold(Radius);  // the engine's: the sphere's radius
        body->setCcdSweptSphereRadius(Radius * 0.8f);
        world.addRigidBody(body.get());
        return body;
    };
    std::vector<std::unique_ptr<btRigidBody>> bodies, added;
    for (int i = 0; i < lying; ++i)
        bodies.push_back(make(Lying(i)));
    for (int i = 0; i < 150; ++i)
        world.stepSimulation(Dt, 0, Dt);
    for (auto _ : state) {
        added.clear();
        for (int i = 0; i < spawned; ++i)
            added.push_back(make(Falling(i)));
        world.stepSimulation(Dt, 0, Dt);
        state.PauseTiming();
        for (auto& b : added)
            world.removeRigidBody(b.get());
        added.clear();
        world.stepSimulation(Dt, 0, Dt);
        state.ResumeTiming();
    }
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int lying : {0, 1000, 3000})
        b->Args({lying, 1000});
    b->Args({3000, 10});
}
BENCHMARK(LayerSpawn)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSpawn)->Apply(Sizes)->Unit(benchmark::kMillisecond);

class Keep final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();  // in the unit above
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEnabled(false);
    benchmark::Initialize(&argc, argv);
    Keep keep;
    benchmark::RunSpecifiedBenchmarks(&keep);
    std::printf("\nspawn frame: engine / bare Bullet (budget)\n");
    const char* cases[][3] = {{"0", "1000", "-"},
                              {"1000", "1000", "-"},
                              {"3000", "1000", "20 ms"},
                              {"3000", "10", "0.3 ms"}};
    for (const auto& c : cases) {
        const std::string args = std::string(c[0]) + "/" + c[1];
        const auto layer = keep.ms.find("LayerSpawn/" + args);
        const auto bare = keep.ms.find("BareSpawn/" + args);
        if (layer == keep.ms.end() || bare == keep.ms.end()) continue;
        std::printf("  %5s spawned onto %5s lying: %9.3f ms / %9.3f ms = %5.2f  (budget %s)\n",
                    c[1], c[0], layer->second, bare->second, layer->second / bare->second, c[2]);
    }
    benchmark::Shutdown();
    return 0;
}
