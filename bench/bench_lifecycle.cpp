// A frame's cost against what runs: N components whose type answers no frame call beside ten
// that update, against the ten alone. The two columns should match whatever N is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/core/Core.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

class Idle final : public Component {
public:
    int enables = 0;

protected:
    void OnEnable() override { ++enables; }
};

class Ticking final : public Component {
public:
    float t = 0.0f;

protected:
    void Update() override { t += Time::deltaTime(); }
    void PhysicsStep() override { t -= Time::fixedDeltaTime(); }
};

void Build(World& world, int idle) {
    for (int i = 0; i < 10; ++i)
        world.CreateObject("ticking").AddComponent<Ticking>();
    for (int i = 0; i < idle; ++i) {
        SceneObject& o = world.CreateObject("idle");
        o.AddComponent<Idle>();
        o.AddComponent<Idle>();
    }
}

void BM_FrameWithIdle(benchmark::State& state) {
    World world;
    Build(world, static_cast<int>(state.range(0)));
    world.RunFrames(2);
    for (auto _ : state)
        world.Step(1.0f / 50.0f);  // one physics step per frame
}
BENCHMARK(BM_FrameWithIdle)->Arg(1000)->Arg(10000);

void BM_FrameTickingOnly(benchmark::State& state) {
    World world;
    Build(world, 0);
    world.RunFrames(2);
    for (auto _ : state)
        world.Step(1.0f / 50.0f);
}
BENCHMARK(BM_FrameTickingOnly);

class Keep final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetEnabled(false);
    benchmark::Initialize(&argc, argv);
    Keep keep;
    benchmark::RunSpecifiedBenchmarks(&keep);
    const auto base = keep.ns.find("BM_FrameTickingOnly");
    if (base != keep.ns.end()) {
        std::printf("\nframe with idle components / ten ticking only (budget: about 1.0)\n");
        for (const char* n : {"1000", "10000"}) {
            const auto with = keep.ns.find(std::string("BM_FrameWithIdle/") + n);
            if (with == keep.ns.end()) continue;
            std::printf("  %5s objects x 2 idle: %8.0f ns / %8.0f ns = %.2f\n", n, with->second,
                        base->second, with->second / base->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
