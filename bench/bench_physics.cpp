// Cost of one physics step with N dynamic boxes on a ground box: through the engine's
// PhysicsWorld (transform sync, Bullet step, pose write-back, contact diff) and with the same
// bodies in bare Bullet, kept awake (budget 1.1x) and come to rest asleep (budget 1.2x). Prints
// the ratio per N at the end.
//
// The bare side does the work the engine asks of Bullet and no less: the ground is a static
// object put to sleep as the engine puts its static colliders, in the default filter group
// against all; the boxes have the same shape, mass, sleeping thresholds and continuous-detection
// settings; both step once by exactly Dt.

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

// Both sides step by the same time, or the ratio would compare different work.
constexpr float Dt = 0.02f;
// Unit boxes 1.5 apart leave gaps of 0.5, so neighbours do not touch and a box has contact with
// the ground alone.
constexpr float Spacing = 1.5f;

// Grid positions, one box per cell, resting on the ground (so every box has a contact).
engine::Vec3 Cell(int i, int n) {
    // The smallest square that holds n boxes. For n = 100 the side is 10, and box 57 lands in
    // column 7 and row 5, at x = 10.5 and z = 7.5.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    return engine::Vec3((i % side) * Spacing, 0.5f, (i / side) * Spacing);
}

// The grid plus a margin of 2 on either side: n = 100 gives 10 * 1.5 + 4 = 19.
float GroundSize(int n) {
    return std::ceil(std::sqrt(static_cast<float>(n))) * Spacing + 4.0f;
}

void LayerStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool awake = state.range(1) != 0;
    engine::World world;
    auto& physics = world.AddSystem<engine::PhysicsWorld>(engine::PhysicsWorld::SystemOrder);
    engine::SceneObject& ground = world.CreateObject("ground");
    const float g = GroundSize(n);
    ground.transform().SetPosition(engine::Vec3(g * 0.5f - 2.0f, -0.5f, g * 0.5f - 2.0f));
    ground.AddComponent<engine::BoxCollider>().SetSize(engine::Vec3(g, 1, g));
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < n; ++i) {
        engine::SceneObject& o = world.CreateObject("box");
        o.transform().SetPosition(Cell(i, n));
        o.AddComponent<engine::BoxCollider>();
        bodies.push_back(&o.AddComponent<engine::Rigidbody>());
    }
    physics.PhysicsStep(Dt);  // builds the Bullet state
    // Awake for the whole run on both sides, so each step simulates every box; or at rest.
    if (awake)
        for (engine::Rigidbody* rb : bodies)
            rb->bulletBody()->forceActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < (awake ? 10 : 150); ++i)
        physics.PhysicsStep(Dt);
    for (auto _ : state)
        physics.PhysicsStep(Dt);
    state.SetItemsProcessed(state.iterations() * n);
}

void BareStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool awake = state.range(1) != 0;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);

    const float g = GroundSize(n);
    btBoxShape groundShape(btVector3(g * 0.5f, 0.5f, g * 0.5f));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         btVector3(g * 0.5f - 2.0f, -0.5f, g * 0.5f - 2.0f)));
    ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground.forceActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(&ground, btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);

    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < n; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        const engine::Vec3 p = Cell(i, n);
        info.m_startWorldTransform =
            btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(0.1f, 0.1f);  // as the engine's bodies
        body->setCcdMotionThreshold(0.5f);        // half the box's smallest side
        body->setCcdSweptSphereRadius(0.4f);
        if (awake) body->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }
    for (int i = 0; i < (awake ? 10 : 150); ++i)
        world.stepSimulation(Dt, 0, Dt);
    for (auto _ : state)
        world.stepSimulation(Dt, 0, Dt);
    state.SetItemsProcessed(state.iterations() * n);
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int awake : {1, 0})
        for (int n : {100, 1000, 3000})
            b->Args({n, awake});
}
BENCHMARK(LayerStep)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStep)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Keeps the console output and remembers each run's time for the ratio table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    // Keyed by the full name with its argument, such as "LayerStep/500".
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        // A failed run has no usable time and stays out of the map, so its row is missing from the
        // table.
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nengine layer / bare Bullet, one physics step (budget: awake 1.1, at rest 1.2):\n");
    for (const char* awake : {"1", "0"})
        for (const char* n : {"100", "1000", "3000"}) {
            const std::string args = std::string(n) + "/" + awake;
            const auto layer = reporter.times.find("LayerStep/" + args);
            const auto bare = reporter.times.find("BareStep/" + args);
            if (layer == reporter.times.end() || bare == reporter.times.end()) continue;
            std::printf("  %-7s N = %-5s %8.1f us / %8.1f us = %.2f\n",
                        awake[0] == '1' ? "awake" : "at rest", n, layer->second, bare->second,
                        layer->second / bare->second);
        }
    benchmark::Shutdown();
    return 0;
}
