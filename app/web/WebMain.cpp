// The page's entry: the game runs one frame per browser animation frame, the save lives on
// IndexedDB (mounted and loaded by WebPage.js before main), and a line a second on the console
// tells the page's tests what is happening.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/Hooks.h"
#include "app/Run.h"
#include "engine/core/Core.h"
#include "engine/data/KeyValueStore.h"
#include "engine/render/DrawingScale.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/services/Haptics.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/ui/PauseMenu.h"

namespace {

rubble::GameSession* session = nullptr;
long long frames = 0;
double lastReport = 0.0;
long long framesAtLastReport = 0;
double stepMilliseconds = 0.0;  // time spent in frames since the last report

// A phone at its full pixel density cannot fill every pixel at 60 fps: the world's scale and
// the buffer's density (of the page's capped pixel ratio) follow the frame rate.
engine::DrawingScale renderScale;

void AdaptRenderScale() {
    if (!renderScale.OnFrame(emscripten_get_now())) return;
    const engine::DrawingScale::Step& step = renderScale.step();
    if (engine::Window* window = rubble::SessionWindow(*session))
        window->renderer().SetWorldScale(step.world);
    EM_ASM(Module.rubbleSetDensity($0), step.density);
}

// The game's haptic pulses become the phone's vibration (the game sends none while its
// vibration toggle is off). A browser without a vibration motor ignores them.
class VibrationHaptics : public engine::Haptics::Backend {
public:
    void Impact(engine::HapticImpact impact, const engine::HapticOptions&) override {
        const int ms = impact == engine::HapticImpact::Light    ? 10
                       : impact == engine::HapticImpact::Medium ? 20
                                                                : 35;
        EM_ASM(Module.rubbleVibrate && Module.rubbleVibrate($0), ms);
    }
};

void Report() {
    const double now = emscripten_get_now();
    if (now - lastReport < 1000.0) return;
    const double fps =
        lastReport > 0.0 ? (frames - framesAtLastReport) * 1000.0 / (now - lastReport) : 0.0;
    const double step =
        frames > framesAtLastReport ? stepMilliseconds / (frames - framesAtLastReport) : 0.0;
    lastReport = now;
    framesAtLastReport = frames;
    stepMilliseconds = 0.0;
    engine::Vec3 p(0.0f);
    const game::Demolisher* vehicle =
        rubble::SessionWorld(*session).FindObjectOfType<game::Demolisher>();
    if (vehicle) p = vehicle->sceneObject().transform().position();
    int width = 0, height = 0;
    if (engine::Window* window = rubble::SessionWindow(*session))
        window->GetDrawableSize(width, height);
    std::printf(
        "rubble: frame %lld fps %.1f vehicle %s %.2f %.2f %.2f step %.2f ms scale %.2f buffer "
        "%dx%d\n",
        frames, fps, vehicle ? "at" : "none", p.x, p.y, p.z, step, renderScale.step().world, width,
        height);
}

// What the page follows of the game: the pause menu lets the screen sleep while it is open, and
// a console line says when the sound or the pause changes (the page's tests read them).
struct Shown {
    engine::ObjPtr<game::GameManager> scene;
    bool sound = false;
    bool paused = false;
};
Shown shown;

void FollowGame() {
    // From the scene's start, when the flag holds what the save says.
    game::GameManager* manager = game::GameManager::Instance.Get();
    if (manager && manager->started() &&
        (manager != shown.scene.Get() || manager->IsAudioActive != shown.sound)) {
        shown.scene = manager;
        shown.sound = manager->IsAudioActive;
        std::printf("rubble: audio %s\n", shown.sound ? "on" : "off");
    }
    const game::PauseMenu* menu = game::PauseMenu::Instance.Get();
    const bool paused = menu && menu->IsPaused();
    if (paused == shown.paused) return;
    shown.paused = paused;
    EM_ASM(Module.rubbleGamePaused && Module.rubbleGamePaused($0), paused ? 1 : 0);
    std::printf("rubble: game %s\n", paused ? "paused" : "resumed");
}

void Frame() {
    // Before drawing: a drawing buffer resized after it would show this frame blank.
    if (frames > 0) AdaptRenderScale();
    const double begin = emscripten_get_now();
    const bool playing = rubble::StepGame(*session);
    stepMilliseconds += emscripten_get_now() - begin;
    if (playing) {
        if (++frames == 1) {
            std::printf("rubble: first frame at %.0f ms\n", emscripten_get_now());
            EM_ASM(Module.rubbleFirstFrame && Module.rubbleFirstFrame(););
        }
        FollowGame();
        Report();
        return;
    }
    emscripten_cancel_main_loop();
    rubble::FinishGame(*session);
    engine::SaveStore().Flush();
    std::printf("rubble: ended\n");
    EM_ASM(Module.rubblePersist && Module.rubblePersist(););
}

}  // namespace

// The page calls this when it is hidden or closed: the store is checkpointed so the database
// file alone holds everything, and the page then writes the files back to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void rubble_web_flush() {
    engine::SaveStore().Flush();
}

// The page is being closed: the game gets its quit call (it saves then), once.
extern "C" EMSCRIPTEN_KEEPALIVE void rubble_web_quit() {
    static bool sent = false;
    if (!session || sent) return;
    sent = true;
    rubble::SessionWorld(*session).SendApplicationQuit();
    engine::SaveStore().Flush();
}

int main() {
    engine::Haptics::SetBackend(std::make_unique<VibrationHaptics>());
    rubble::Options options;
    options.content = "/content";
    // The page's address ending in ?autoplay lets the game's bot play, as --autoplay does.
    options.autoplay =
        EM_ASM_INT(return new URLSearchParams(location.search).has('autoplay') ? 1 : 0;) == 1;
    rubble::InstallGameHooks(options);
    // How much of a save this page found: the reload test reads it.
    constexpr std::array<std::string_view, 4> keys = {
        game::StoreKeys::IsTutorialDone, game::StoreKeys::CurrentSceneNumber,
        game::StoreKeys::CashAmount, game::StoreKeys::Speed};
    int found = 0;
    std::string names;
    for (std::string_view key : keys) {
        if (!engine::SaveStore().HasKey(key)) continue;
        ++found;
        names.append(" ").append(key);
    }
    std::printf("rubble: save %s holds %d of %zu checked keys:%s\n",
                engine::SaveStore().path().c_str(), found, keys.size(), names.c_str());
    int code = 0;
    session = rubble::StartGame(options, code).release();
    if (!session) {
        std::printf("rubble: failed to start (%d)\n", code);
        return code;
    }
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
