#include "app/Run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>

#include <unistd.h>

#include "app/AudioDump.h"
#include "app/ContentCheck.h"
#include "app/Hooks.h"
#include "app/InputScript.h"
#include "app/SaveVersion.h"
#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/view/UI.h"
#include "game/GameTypes.h"

namespace rubble {
namespace {

constexpr float HeadlessFrameTime = 1.0f / 60.0f;
// Four physics steps make 12.5 frames a second: slower frames slow the game down.
constexpr int MaxPhysicsStepsPerFrame = 4;
// A frame of measured length steps no longer than a frame of 30 a second lasts: a mass of
// awake loot slows the game down instead of the frame rate.
constexpr double PhysicsBudgetSeconds = 1.0 / 30.0;

// A scripted or recorded play steps a fixed frame time with a window too, so it plays the same
// on any machine and its recording plays it again.
bool FixedFrameTime(const Options& o) {
    return o.headless || !o.input.empty() || !o.record.empty();
}

// A --seconds run stops at this many frames even if game time stands still (time scale 0).
// --seconds is at most MaxSeconds, so this fits.
int64_t FrameCapFor(double seconds) {
    return static_cast<int64_t>(std::ceil(std::min(seconds, MaxSeconds) / HeadlessFrameTime)) * 10 +
           600;
}

// Taken while the program starts, before main: the clock the first frame is timed from.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

struct RunResult {
    int64_t frames = 0;
    double realSeconds = 0.0;
    double firstFrameSeconds = 0.0;  // from the start of the program to the first frame shown
    bool stoppedAtFrameCap = false;
    bool windowClosed = false;
};

void PrintReport(const Options& o, engine::World& world, uint32_t seed, const RunResult& r,
                 const AudioDump* audio) {
    nlohmann::json report;
    report["frames"] = r.frames;
    report["gameTime"] = world.clock().time;
    report["realTime"] = r.realSeconds;
    report["firstFrameSeconds"] = r.firstFrameSeconds;
    report["seed"] = seed;
    if (auto* scenes = world.GetSystem<engine::SceneManager>())
        report["scene"] = scenes->activeSceneName();
    report["headless"] = o.headless;
    report["autoplay"] = o.autoplay;
    report["stoppedAtFrameCap"] = r.stoppedAtFrameCap;
    report["windowClosed"] = r.windowClosed;
    // Frames that ran so long that the game slowed down, and the game time they lost.
    report["slowFrames"] = world.clock().cappedFrames;
    report["slowedGameTime"] = world.clock().droppedTime;
    if (audio) report["audio"] = audio->Levels(engine::Audio::Mixer());
    if (Hooks().fillReport) Hooks().fillReport(world, report);
    std::printf("%s\n", report.dump(2).c_str());
    std::fflush(stdout);
}

// What a run holds while it plays. The window comes before the world: the world's render system
// draws into it until the world goes.
using Clock = std::chrono::steady_clock;

}  // namespace

struct GameSession {
    Options options;
    std::unique_ptr<engine::Window> window;
    engine::World world;
    engine::SceneManager* scenes = nullptr;
    engine::RenderSystem* renderer = nullptr;
    InputScript script;
    uint32_t seed = 0;
    int code = 0;
    bool audioOpened = false;
    std::unique_ptr<AudioDump> audioDump;  // --audio-out
    RunResult result;
    int64_t frameCap = INT64_MAX;
    Clock::time_point start{}, last{};
    // Scenes checked once the first frame shows (building them takes several frames' time);
    // a failed check ends the run there, as a start that failed.
    std::vector<std::string> laterScenes;
    std::set<std::string> checkedPictures;  // read once, at the start, with a window
    bool startFailed = false;

    GameSession() = default;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;
    // The sound stops before the world and the window go.
    ~GameSession() {
        if (audioOpened) engine::Audio::CloseDevice();
    }

    // Draws the frame again and writes it to `file`; a failure makes the run's exit code 1.
    bool Screenshot(const std::string& file) {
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

namespace {

// --check-content: every scene, prefab and asset of the content folder.
int CheckContentOnly(const Options& o) {
    engine::RegisterEngineTypes();
    game::RegisterGameTypes(engine::ComponentRegistry::Instance());
    if (Hooks().registerTypes) Hooks().registerTypes();
    // The scenes run against a save and an outbox in memory, never the player's.
    engine::SetSaveStore(engine::KeyValueStore::InMemory());
    engine::Analytics::UseRecorder();
    const int problems = CheckContent(stderr);
    engine::SetSaveStore(nullptr);
    if (problems == 0)
        std::printf("rubble: content in '%s' checked: no problems\n", o.content.c_str());
    else
        std::fprintf(stderr, "rubble: content in '%s': %d problem%s\n", o.content.c_str(), problems,
                     problems == 1 ? "" : "s");
    return problems == 0 ? 0 : 1;
}

// Reads the build list, opens the save and registers every type. Gives the exit code when the
// start fails.
std::optional<int> Prepare(const Options& o, engine::BuildList& buildList) {
    namespace fs = std::filesystem;
    try {
        buildList = engine::BuildList::Load();
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "rubble: %s\n", e.what());
        return 1;
    }
    if (buildList.scenes.empty()) {
        std::fprintf(stderr, "rubble: %s: the build list names no scene\n",
                     engine::ContentFilePath("build.json").c_str());
        return 1;
    }
    // One game per save: a second one plays from memory, and a headless run, which has no
    // player to tell, stops with the store's one line.
    const std::string save = o.save.empty() ? engine::DefaultSavePath() : o.save;
    // A store left by an earlier run in this process lets go of its lock first.
    engine::SetSaveStore(nullptr);
    // A later release's save may mean things this one cannot read: it is left as it is, never
    // opened for writing (opening a store writes to it).
    const std::optional<int64_t> format = engine::KeyValueStore::PeekInt(save, SaveFormatKey);
    const bool newer = format && *format > SaveFormat;
    if (newer)
        std::fprintf(stderr,
                     "rubble: %s was written by a newer version of the game (save format %lld; "
                     "this one writes %d): it is left untouched and this run plays from memory\n",
                     save.c_str(), static_cast<long long>(*format), SaveFormat);
    auto store = newer ? engine::KeyValueStore::InMemory()
                       : engine::KeyValueStore::Open(save, engine::KeyValueStore::Lock::OneGame);
    const bool heldElsewhere = store->heldByAnotherGame();
    const bool inMemory = store->path().empty();
    if (!inMemory && !heldElsewhere) {
        if (std::string why; !StampSave(*store, RUBBLE_VERSION, &why))
            std::fprintf(stderr, "rubble: %s: %s; it stays in its older format\n", save.c_str(),
                         why.c_str());
    }
    engine::SetSaveStore(std::move(store));
    if (heldElsewhere && o.headless) return 2;
    if (inMemory) {
        // Whatever kept the save off its folder keeps the outbox off it too: the store's line
        // says it once.
        engine::Analytics::UseRecorder();
    } else if (!o.save.empty()) {
        // Beside the save, as the default outbox is beside the default save: a run on another
        // save leaves the player's own data folder alone.
        engine::Analytics::SetOutboxPath(
            (fs::path(o.save).parent_path() / "analytics.jsonl").string());
    }
    engine::RegisterEngineTypes();
    game::RegisterGameTypes(engine::ComponentRegistry::Instance());
    if (Hooks().registerTypes) Hooks().registerTypes();
    return std::nullopt;
}

// A picture the world's interface shows that cannot be read, as "picture NAME: why"; "" when
// every one reads. `checked` keeps the names already read.
std::string BrokenPicture(const engine::World& world, std::set<std::string>& checked) {
    std::vector<engine::Image*> images;
    world.FindObjectsOfType(images, true);
    for (const engine::Image* image : images) {
        const std::string& name = image->texture();
        if (!engine::IsPictureName(name) || !checked.insert(name).second) continue;
        std::string problem = engine::ContentPathProblem(name);
        if (problem.empty()) engine::CheckImageFile(engine::ContentFilePath(name), &problem);
        if (!problem.empty()) return "picture " + name + ": " + problem;
    }
    return "";
}

// Every scene of the build list after the first (which the start loads) is built once, unwoken,
// in a world of its own: a level that cannot load stops the run, naming the file, instead of
// leaving the player on the loading screen when its turn comes. With a window its pictures are
// read too: a player would meet an empty box. False when one cannot load.
bool CheckLaterScenes(const std::vector<std::string>& files, bool pictures,
                      std::set<std::string>& checked) {
    if (files.empty()) return true;
    engine::World check;
    engine::InstallEngineSystems(check);
    for (const std::string& file : files) {
        std::string broken;
        try {
            engine::CheckSceneFile(check, file, [&] {
                if (pictures) broken = BrokenPicture(check, checked);
            });
        } catch (const engine::ContentError& e) {
            broken = e.what();
        }
        if (!broken.empty()) {
            std::fprintf(stderr, "rubble: %s\n", broken.c_str());
            return false;
        }
    }
    return true;
}

// Seeds the run, loads the first scene, opens the window, reads the input script and starts
// the bot. Gives the exit code when the start fails.
std::optional<int> Start(const Options& o, engine::BuildList buildList, GameSession& s) {
    s.options = o;
    s.seed = o.seed ? *o.seed : std::random_device{}();
    engine::World& world = s.world;
    engine::Random::InitState(s.seed);
    engine::InstallEngineSystems(world);
    world.clock().maximumPhysicsSteps = MaxPhysicsStepsPerFrame;
    world.clock().physicsBudgetSeconds = FixedFrameTime(o) ? 0.0 : PhysicsBudgetSeconds;
    s.scenes = &world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder, world,
                                                      std::move(buildList));
    if (o.report && Hooks().startReport) Hooks().startReport(world);
    try {
        s.scenes->LoadSceneNow(0);
    } catch (const engine::ContentError& e) {
        std::fprintf(stderr, "rubble: %s\n", e.what());
        return 1;
    }

    if (!o.headless) {
        std::string error;
        engine::WindowOptions windowOptions;
        windowOptions.vsync = !o.uncapped;
        s.window = engine::Window::Open(windowOptions, &error);
        if (!s.window) {
            std::fprintf(stderr, "rubble: %s\n", error.c_str());
            return 1;
        }
        s.renderer = &world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder,
                                                            world, *s.window);
        // The bot plays on when the window is left: it knows no pause menu to resume from.
        s.window->SetPausesWhenAway(!o.autoplay);
        if (const std::string broken = BrokenPicture(world, s.checkedPictures); !broken.empty()) {
            std::fprintf(stderr, "rubble: %s\n", broken.c_str());
            return 1;
        }
    }
    // Only a window is heard; its device opens once the first frame shows (opening one takes
    // longer than a frame). Without an audio device the game plays silent: not an error.
    if (!o.audioOut.empty()) {
        s.audioDump = std::make_unique<AudioDump>();
        std::string error;
        if (!s.audioDump->Open(o.audioOut, engine::Audio::Mixer().sampleRate(), &error)) {
            std::fprintf(stderr, "rubble: --audio-out: %s\n", error.c_str());
            return 1;
        }
    }

    if (!o.input.empty()) {
        std::string problem;
        if (!s.script.Load(o.input, &problem)) {
            std::fprintf(stderr, "rubble: --input: %s\n", problem.c_str());
            return 2;
        }
    }

    if (!o.record.empty()) {
        std::string problem;
        if (!InputRecorder::Start(world, o.record, &problem)) {
            std::fprintf(stderr, "rubble: --record: %s\n", problem.c_str());
            return 1;
        }
    }

    if (o.autoplay) {
        if (Hooks().startAutoplay)
            Hooks().startAutoplay(world);
        else
            std::fprintf(stderr, "rubble: --autoplay: this build has no bot; playing without\n");
    }
    return std::nullopt;
}

}  // namespace

GameSessionPtr StartGame(const Options& o, int& exitCode) {
    namespace fs = std::filesystem;
    std::error_code ec;
    exitCode = 1;
    if (!fs::is_directory(o.content, ec)) {
        std::fprintf(stderr, "rubble: content directory '%s' not found\n", o.content.c_str());
        return nullptr;
    }
    engine::SetContentRoot(o.content);
    if (o.checkContent) {
        exitCode = CheckContentOnly(o);
        return nullptr;
    }
    engine::BuildList buildList;
    if (auto failed = Prepare(o, buildList)) {
        exitCode = *failed;
        return nullptr;
    }
    GameSessionPtr session(new GameSession());
    for (size_t i = 1; i < buildList.scenes.size(); ++i)
        session->laterScenes.push_back(buildList.scenes[i].file);
    if (auto failed = Start(o, std::move(buildList), *session)) {
        exitCode = *failed;
        return nullptr;
    }
    session->frameCap = o.seconds ? FrameCapFor(*o.seconds) : INT64_MAX;
    session->start = session->last = Clock::now();
    exitCode = 0;
    return session;
}

// One frame: stops when the window closes, the game or the input script quits, or the frame or
// game-time limit is reached.
bool StepGame(GameSession& s) {
    const Options& o = s.options;
    engine::World& world = s.world;
    RunResult& result = s.result;
    if (s.window) {
        s.window->PollEvents(world);
        if (s.window->closeRequested()) {
            result.windowClosed = true;
            return false;
        }
    }
    if (!o.input.empty()) {
        s.script.Play(world, [&s](const std::string& file) { return s.Screenshot(file); });
        if (!s.script.problem().empty()) {
            std::fprintf(stderr, "rubble: --input: %s\n", s.script.problem().c_str());
            s.code = 2;
            return false;
        }
        if (s.script.quitRequested()) return false;
    }
    float dt = HeadlessFrameTime;
    const bool fixedStep = !s.window || FixedFrameTime(o);
    if (!fixedStep) {
        const auto now = Clock::now();
        if (result.frames > 0) dt = std::chrono::duration<float>(now - s.last).count();
        s.last = now;
    }
    // A read started before the first frame (the first scene may load the next at once) ends
    // before that frame too, with a window as without one, however long opening it took.
    if (fixedStep && result.frames == 0) s.scenes->FinishBackgroundRead();
    world.Step(dt);
    if (s.audioDump) s.audioDump->Advance(engine::Audio::Mixer(), world.clock().unscaledDeltaTime);
    ++result.frames;
    if (result.frames == 1) {
        // The first frame is shown at once, even when it is also the last of the run.
        if (s.window) s.window->Present(engine::Window::Uncapped);
        result.firstFrameSeconds =
            std::chrono::duration<double>(Clock::now() - g_processStart).count();
        if (!CheckLaterScenes(s.laterScenes, s.window != nullptr, s.checkedPictures)) {
            s.code = 1;
            s.startFailed = true;
            return false;
        }
        if (s.window && !s.audioDump && !o.noAudio) {
            std::string why;
            if (!engine::Audio::OpenDevice(&why))
                std::fprintf(stderr, "rubble: playing silent: %s\n", why.c_str());
            s.audioOpened = true;
        }
    }
    // A headless frame takes microseconds: a background scene read finishes before the next
    // frame, so a run of N frames gets past the loading screen in the same frame on any
    // machine.
    // A fixed-step play in a window waits for it too: a load that finished at another frame
    // would not play the same again.
    if (fixedStep) s.scenes->FinishBackgroundRead();
    if (world.quitRequested()) return false;
    if (o.frames && result.frames >= *o.frames) return false;
    if (o.seconds && world.clock().time + 1e-9 >= *o.seconds) return false;
    if (result.frames >= s.frameCap) {
        result.stoppedAtFrameCap = true;
        std::fprintf(stderr,
                     "rubble: stopped after %lld frames with %.2f s of game time (time "
                     "scale %g)\n",
                     static_cast<long long>(result.frames), world.clock().time,
                     static_cast<double>(world.clock().timeScale));
        return false;
    }
    if (s.window && result.frames > 1)
        s.window->Present(o.uncapped ? engine::Window::Uncapped : engine::Time::targetFrameRate());
    return true;
}

// The quit call, then the screenshot and the report.
int FinishGame(GameSession& s) {
    if (s.startFailed) return s.code;
    s.result.realSeconds = std::chrono::duration<double>(Clock::now() - s.start).count();
    // The game saves on the quit call, whatever ended the run.
    s.world.SendApplicationQuit();
    std::string recordProblem;
    if (!InputRecorder::Finish(s.world, &recordProblem)) {
        std::fprintf(stderr, "rubble: --record: %s: %s\n", s.options.record.c_str(),
                     recordProblem.c_str());
        s.code = 1;
    }
    if (!s.options.screenshot.empty()) s.Screenshot(s.options.screenshot);
    if (s.audioDump) {
        std::string error;
        if (!s.audioDump->Close(&error)) {
            std::fprintf(stderr, "rubble: --audio-out: %s\n", error.c_str());
            s.code = 1;
        }
    }
    if (s.options.report) PrintReport(s.options, s.world, s.seed, s.result, s.audioDump.get());
    return s.code;
}

engine::World& SessionWorld(GameSession& session) {
    return session.world;
}

engine::Window* SessionWindow(GameSession& session) {
    return session.window.get();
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
