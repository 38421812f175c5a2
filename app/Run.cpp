#include "app/Run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include <unistd.h>

#include "app/ContentCheck.h"
#include "app/Hooks.h"
#include "app/InputScript.h"
#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/services/Analytics.h"
#include "game/GameTypes.h"

namespace rubble {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float HeadlessFrameTime = 1.0f / 60.0f;

// A --seconds run stops at this many frames even if game time stands still (time scale 0).
// --seconds is at most MaxSeconds, so this fits.
int64_t FrameCapFor(double seconds) {
    return static_cast<int64_t>(std::ceil(std::min(seconds, MaxSeconds) / HeadlessFrameTime)) * 10 +
           600;
}

struct RunResult {
    int64_t frames = 0;
    double realSeconds = 0.0;
    bool stoppedAtFrameCap = false;
    bool windowClosed = false;
};

void PrintReport(const Options& o, engine::World& world, uint32_t seed, const RunResult& r) {
    nlohmann::json report;
    report["frames"] = r.frames;
    report["gameTime"] = world.clock().time;
    report["realTime"] = r.realSeconds;
    report["seed"] = seed;
    if (auto* scenes = world.GetSystem<engine::SceneManager>())
        report["scene"] = scenes->activeSceneName();
    report["headless"] = o.headless;
    report["autoplay"] = o.autoplay;
    report["stoppedAtFrameCap"] = r.stoppedAtFrameCap;
    report["windowClosed"] = r.windowClosed;
    if (Hooks().fillReport) Hooks().fillReport(world, report);
    std::printf("%s\n", report.dump(2).c_str());
    std::fflush(stdout);
}

}  // namespace

struct GameSession {
    Options options;
    uint32_t seed = 0;
    // Before the world: the world's render system draws into it until the world goes.
    std::unique_ptr<engine::Window> window;
    engine::World world;
    engine::RenderSystem* renderer = nullptr;
    InputScript script;
    RunResult result;
    int64_t frameCap = INT64_MAX;
    Clock::time_point start{}, last{};
    int code = 0;

    bool Shot(const std::string& file) {
        if (!renderer) return false;
        renderer->Redraw();
        std::string error;
        if (window->SaveScreenshot(file, &error)) return true;
        std::fprintf(stderr, "rubble: screenshot %s: %s\n", file.c_str(), error.c_str());
        code = 1;
        return false;
    }
};

void GameSessionDeleter::operator()(GameSession* session) const {
    delete session;
}

GameSessionPtr StartGame(const Options& o, int& exitCode) {
    namespace fs = std::filesystem;
    exitCode = 1;
    std::error_code ec;
    if (!fs::is_directory(o.content, ec)) {
        std::fprintf(stderr, "rubble: content directory '%s' not found\n", o.content.c_str());
        return nullptr;
    }
    engine::SetContentRoot(o.content);
    if (o.checkContent) {
        engine::RegisterEngineTypes();
        game::RegisterGameTypes(engine::ComponentRegistry::Instance());
        if (Hooks().registerTypes) Hooks().registerTypes();
        // The scenes run against a scratch save, never the player's.
        const fs::path scratch =
            fs::temp_directory_path(ec) / ("rubble-check-" + std::to_string(::getpid()) + ".db");
        engine::SetSaveStore(engine::KeyValueStore::Open(scratch.string()));
        const int problems = CheckContent(stderr);
        engine::SetSaveStore(nullptr);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(scratch.string() + suffix, ec);
        if (problems == 0)
            std::printf("rubble: content in '%s' checked: no problems\n", o.content.c_str());
        else
            std::fprintf(stderr, "rubble: content in '%s': %d problem%s\n", o.content.c_str(),
                         problems, problems == 1 ? "" : "s");
        exitCode = problems == 0 ? 0 : 1;
        return nullptr;
    }
    engine::BuildList buildList;
    try {
        buildList = engine::BuildList::Load();
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "rubble: %s\n", e.what());
        return nullptr;
    }
    if (buildList.scenes.empty()) {
        std::fprintf(stderr, "rubble: %s: the build list names no scene\n",
                     engine::ContentFilePath("build.json").c_str());
        return nullptr;
    }
    const uint32_t seed = o.seed ? *o.seed : std::random_device{}();
    if (!o.save.empty()) {
        engine::SetSaveStore(engine::KeyValueStore::Open(o.save));
        // Beside the save, as the default outbox is beside the default save: a run on another
        // save leaves the player's own data folder alone.
        engine::Analytics::SetOutboxPath(
            (fs::path(o.save).parent_path() / "analytics.jsonl").string());
    }
    engine::RegisterEngineTypes();
    game::RegisterGameTypes(engine::ComponentRegistry::Instance());
    if (Hooks().registerTypes) Hooks().registerTypes();

    // Every scene of the build list is built once, unwoken, in a world of its own: a level that
    // cannot load stops the start here, naming the file, instead of leaving the player on the
    // loading screen when its turn comes.
    {
        engine::World check;
        engine::InstallEngineSystems(check);
        for (const auto& scene : buildList.scenes) {
            try {
                engine::CheckSceneFile(check, scene.file);
            } catch (const engine::ContentError& e) {
                std::fprintf(stderr, "rubble: %s\n", e.what());
                return nullptr;
            }
        }
    }

    GameSessionPtr session(new GameSession());
    GameSession& g = *session;
    g.options = o;
    g.seed = seed;
    engine::World& world = g.world;
    engine::Random::InitState(seed);
    engine::InstallEngineSystems(world);
    auto& scenes = world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder, world,
                                                         std::move(buildList));
    try {
        scenes.LoadSceneNow(0);
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "rubble: %s\n", e.what());
        return nullptr;
    }

    if (!o.headless) {
        std::string error;
        engine::WindowOptions windowOptions;
        windowOptions.vsync = !o.uncapped;
        g.window = engine::Window::Open(windowOptions, &error);
        if (!g.window) {
            std::fprintf(stderr, "rubble: %s\n", error.c_str());
            return nullptr;
        }
        g.renderer = &world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder,
                                                            world, *g.window);
    }

    if (!o.input.empty()) {
        std::string problem;
        if (!g.script.Load(o.input, &problem)) {
            std::fprintf(stderr, "rubble: --input: %s\n", problem.c_str());
            exitCode = 2;
            return nullptr;
        }
    }

    if (o.autoplay) {
        if (Hooks().startAutoplay)
            Hooks().startAutoplay(world);
        else
            std::fprintf(stderr, "rubble: --autoplay: this build has no bot; playing without\n");
    }

    g.frameCap = o.seconds ? FrameCapFor(*o.seconds) : INT64_MAX;
    g.start = g.last = Clock::now();
    exitCode = 0;
    return session;
}

bool StepGame(GameSession& g) {
    const Options& o = g.options;
    engine::World& world = g.world;
    RunResult& result = g.result;
    if (g.window) {
        g.window->PollEvents(world);
        if (g.window->closeRequested()) {
            result.windowClosed = true;
            return false;
        }
    }
    if (!o.input.empty()) {
        g.script.Play(world, [&g](const std::string& file) { return g.Shot(file); });
        if (g.script.quitRequested()) return false;
    }
    float dt = HeadlessFrameTime;
    // A scripted play steps a fixed frame time with a window too, so it plays the same on
    // any machine.
    if (g.window && o.input.empty()) {
        const auto now = Clock::now();
        if (result.frames > 0) dt = std::chrono::duration<float>(now - g.last).count();
        g.last = now;
    }
    world.Step(dt);
    ++result.frames;
    // A headless frame takes microseconds: a background scene read finishes before the next
    // frame, so a run of N frames gets past the loading screen in the same frame on any
    // machine.
    if (!g.window) {
        if (auto* scenes = world.GetSystem<engine::SceneManager>()) scenes->FinishBackgroundRead();
    }
    if (world.quitRequested()) return false;
    if (o.frames && result.frames >= *o.frames) return false;
    if (o.seconds && world.clock().time + 1e-9 >= *o.seconds) return false;
    if (result.frames >= g.frameCap) {
        result.stoppedAtFrameCap = true;
        std::fprintf(stderr,
                     "rubble: stopped after %lld frames with %.2f s of game time (time "
                     "scale %g)\n",
                     static_cast<long long>(result.frames), world.clock().time,
                     static_cast<double>(world.clock().timeScale));
        return false;
    }
    if (g.window)
        g.window->Present(o.uncapped ? engine::Window::Uncapped : engine::Time::targetFrameRate());
    return true;
}

int FinishGame(GameSession& g) {
    g.result.realSeconds = std::chrono::duration<double>(Clock::now() - g.start).count();

    // The game saves on the quit call, whatever ended the run.
    g.world.SendApplicationQuit();

    if (!g.options.screenshot.empty()) g.Shot(g.options.screenshot);
    if (g.options.report) PrintReport(g.options, g.world, g.seed, g.result);
    return g.code;
}

engine::World& SessionWorld(GameSession& session) {
    return session.world;
}

int RunGame(const Options& o) {
    int code = 0;
    GameSessionPtr session = StartGame(o, code);
    if (!session) return code;
    while (StepGame(*session)) {
    }
    return FinishGame(*session);
}

}  // namespace rubble
