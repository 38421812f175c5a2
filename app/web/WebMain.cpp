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
#include <vector>

#include "app/Hooks.h"
#include "app/Run.h"
#include "engine/core/Core.h"
#include "engine/data/KeyValueStore.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/services/Haptics.h"
#include "engine/view/UI.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/ui/InGameMenu.h"

namespace {

rubble::GameSession* session = nullptr;
long long frames = 0;
double lastReport = 0.0;
long long framesAtLastReport = 0;
double stepMilliseconds = 0.0;  // time spent in frames since the last report

// The drawing follows the frame rate, one step of a ladder at a time: a phone at its full pixel
// density cannot fill every pixel at 60 fps. Going down, the world is drawn smaller first (the
// UI keeps every pixel), then the drawing buffer's pixel ratio falls towards one buffer pixel a
// CSS pixel, then the world shrinks further; going up retraces the steps. A step that proved too
// slow is not tried again for a while, so the drawing settles instead of swinging.
class RenderScale {
public:
    struct Step {
        float density;  // of the page's capped pixel ratio, never below one pixel a CSS pixel
        float world;    // of the drawing buffer's pixels along each axis
    };
    static constexpr std::array<Step, 9> Ladder = {{{1.0f, 1.0f},
                                                    {1.0f, 0.85f},
                                                    {1.0f, 0.7f},
                                                    {0.85f, 0.7f},
                                                    {0.75f, 0.7f},
                                                    {0.65f, 0.7f},
                                                    {0.5f, 0.7f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.35f}}};
    static constexpr int WindowFrames = 30;

    // True when a window of frames ended with a move to another step.
    bool OnFrame(double now) {
        const double interval = _last > 0.0 ? now - _last : 0.0;
        _last = now;
        // A hidden page or a loading hitch says nothing about drawing.
        if (interval > 250.0 || interval <= 0.0) {
            Restart(now);
            return false;
        }
        if (++_frames < WindowFrames) return false;
        const double fps = _frames * 1000.0 / (now - _start);
        Restart(now);
        const int last = static_cast<int>(Ladder.size()) - 1;
        if (fps < 55.0) {
            _goodWindows = 0;
            if (_step == last) return false;
            _floor = _step + 1;  // this step was too slow
            _step = std::min(last, _step + (fps < 40.0 ? 2 : 1));
            return true;
        }
        if (fps < 58.5) {
            _goodWindows = 0;
            return false;
        }
        // About ten seconds at 60 fps lets a too-slow step be tried again.
        if (++_goodWindows % 20 == 0) _floor = std::max(0, _floor - 1);
        if (_goodWindows % 4 != 0 || _step == 0 || _step - 1 < _floor) return false;
        --_step;
        return true;
    }
    const Step& step() const { return Ladder[static_cast<size_t>(_step)]; }

private:
    void Restart(double now) {
        _start = now;
        _frames = 0;
    }
    int _step = 0, _floor = 0;
    double _last = 0.0, _start = 0.0;
    int _frames = 0, _goodWindows = 0;
};
RenderScale renderScale;

void AdaptRenderScale() {
    if (!renderScale.OnFrame(emscripten_get_now())) return;
    const RenderScale::Step& step = renderScale.step();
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

// The page remembers the HUD's audio toggle (in the browser's storage, beside the game's save)
// and sets it again in every level scene: a player who muted the page finds it muted.
const game::GameManager* audioScene = nullptr;

void RememberAudio(bool on) {
    EM_ASM(Module.rubbleSetAudio($0), on ? 1 : 0);
    std::printf("rubble: audio %s\n", on ? "on" : "off");
}

void KeepAudioToggle() {
    const game::GameManager* manager = game::GameManager::Instance.Get();
    if (!manager || manager == audioScene) return;
    audioScene = manager;
    engine::World& world = rubble::SessionWorld(*session);
    std::vector<engine::Button*> buttons;
    world.FindObjectsOfType(buttons, true);
    for (engine::Button* button : buttons) {
        for (const engine::ButtonBinding& b : button->onClick()) {
            if (b.operation != "AudioStatusSwitcher" ||
                b.argKind != engine::ButtonBinding::ArgKind::Bool)
                continue;
            const bool on = b.boolArg;
            button->OnClickEvent.Subscribe(*button, [on] { RememberAudio(on); });
        }
    }
    const int remembered = EM_ASM_INT(return Module.rubbleAudio(););
    if (remembered < 0) return;
    if (game::InGameMenu* menu = world.FindObjectOfType<game::InGameMenu>()) {
        menu->AudioStatusSwitcher(remembered == 1);
        std::printf("rubble: audio %s\n", remembered == 1 ? "on" : "off");
    }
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
        KeepAudioToggle();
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
