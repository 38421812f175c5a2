// Real play: the autoplay bot plays the first level scene headless on a fresh save. Prints the
// cost of a frame (median, 99th percentile, worst) and the heap allocations per frame once the
// scene has been played in for a while, counted through the replaced global operator new and,
// underneath it, the process's malloc family (Bullet, SQLite and the C libraries use malloc).
//
//   bench_autoplay [--warmup S] [--seconds S] [--seed N] [--trace N]
//
// --trace N prints the call stacks of the first N allocations in the measured frames.
#include "bench/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Analytics.h"
#include "game/GameTypes.h"

namespace {
std::atomic<long> g_news{0};
std::atomic<int> g_traceLeft{0};
thread_local bool t_tracing = false;

// Prints the call stack of an allocation while the trace budget lasts.
void Trace() {
    if (g_traceLeft.load() <= 0 || t_tracing) return;
    t_tracing = true;
    if (g_traceLeft.fetch_sub(1) > 0) {
        void* frames[24];
        const int n = backtrace(frames, 24);
        const char line[] = "---- allocation\n";
        (void)!write(2, line, sizeof line - 1);
        backtrace_symbols_fd(frames, n, 2);
    }
    t_tracing = false;
}
}  // namespace

// operator new is counted on its own as well (it allocates through the counted malloc).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    ++g_news;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

int main(int argc, char** argv) {
    double warmup = 60.0, seconds = 60.0;
    uint32_t seed = 1;
    int trace = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--warmup")
            warmup = std::atof(argv[i + 1]);
        else if (a == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<uint32_t>(std::atol(argv[i + 1]));
        else if (a == "--trace")
            trace = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: %s [--warmup S] [--seconds S] [--seed N] [--trace N]\n",
                         argv[0]);
            return 2;
        }
    }

    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("bench-autoplay-" + std::to_string(getpid())))
            .string();
    engine::SetContentRoot(RUBBLE_CONTENT_DIR);
    engine::SetSaveStore(engine::KeyValueStore::Open(scratch + ".db"));
    engine::Analytics::SetOutboxPath(scratch + "-analytics.jsonl");
    engine::RegisterEngineTypes();
    game::RegisterGameTypes(engine::ComponentRegistry::Instance());

    int code = 0;
    {
        engine::World world;
        engine::Random::InitState(seed);
        engine::InstallEngineSystems(world);
        auto& scenes = world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder,
                                                             world, engine::BuildList::Load());
        scenes.LoadSceneNow(1);
        rubble::StartBot(world);

        constexpr float Dt = 1.0f / 60.0f;
        const int warmFrames = static_cast<int>(warmup * 60.0);
        const int frames = std::max(1, static_cast<int>(seconds * 60.0));
        world.RunFrames(warmFrames, Dt);

        std::vector<double> cost(static_cast<size_t>(frames));
        long newWorst = 0, mallocWorst = 0;
        int framesWithNew = 0, framesWithMalloc = 0;
        const long newStart = g_news.load(), mallocStart = bench::Allocations();
        g_traceLeft = trace;
        bench::g_onAllocation = trace > 0 ? &Trace : nullptr;
        for (int f = 0; f < frames; ++f) {
            const long n0 = g_news.load(), m0 = bench::Allocations();
            const auto t0 = std::chrono::steady_clock::now();
            world.Step(Dt);
            const auto t1 = std::chrono::steady_clock::now();
            const long dn = g_news.load() - n0, dm = bench::Allocations() - m0;
            newWorst = std::max(newWorst, dn);
            mallocWorst = std::max(mallocWorst, dm);
            framesWithNew += dn > 0;
            framesWithMalloc += dm > 0;
            cost[static_cast<size_t>(f)] =
                std::chrono::duration<double, std::micro>(t1 - t0).count();
        }
        g_traceLeft = 0;
        bench::g_onAllocation = nullptr;
        const long news = g_news.load() - newStart, mallocs = bench::Allocations() - mallocStart;
        std::vector<double> sorted = cost;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * sorted.size()))];
        };
        std::printf("autoplay, scene %s, seed %u: %d frames measured after %.0f s of play\n",
                    scenes.activeSceneName().c_str(), seed, frames, warmup);
        std::printf("frame cost: median %.1f us, p99 %.1f us, worst %.1f us\n", at(0.5), at(0.99),
                    sorted.back());
        std::printf("operator new: %.3f per frame (%ld in all, %d frames with any, worst %ld)\n",
                    static_cast<double>(news) / frames, news, framesWithNew, newWorst);
        std::printf(
            "malloc (incl. new): %.3f per frame (%ld in all, %d frames with any, worst %ld)\n",
            static_cast<double>(mallocs) / frames, mallocs, framesWithMalloc, mallocWorst);
        if (scenes.activeSceneIndex() != 1) {
            std::fprintf(stderr, "the bot left the scene; measure fewer seconds\n");
            code = 1;
        }
    }
    for (const char* suffix : {".db", ".db-wal", ".db-shm", "-analytics.jsonl"})
        std::filesystem::remove(scratch + suffix);
    return code;
}
