// Window events as SDL delivers them, into the world: pointers, keys, pause and close.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Scratch.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Window.h"
#include "engine/view/Input.h"

using namespace engine;

namespace {

// Keeps each pause notification in order, so a test can check how many arrived and not just the
// final state.
class PauseRecorder : public Component {
public:
    std::vector<bool> pauses;

protected:
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class WindowEventsTest : public ::testing::Test {
protected:
    testenv::ScopedEnv _env;  // put back after the window goes
    void SetUp() override {
        _env.Set("SDL_VIDEODRIVER", "offscreen");
        std::string error;
        window = Window::Open(WindowOptions{}, &error);
        ASSERT_TRUE(window) << "cannot open an offscreen window: " << error;
        world = std::make_unique<World>();
        recorder = &world->CreateObject("Recorder").AddComponent<PauseRecorder>();
        window->PollEvents(*world);  // whatever the driver sends on opening
        world->RunFrames(1);         // pause calls go to started components
        recorder->pauses.clear();
    }
    void TearDown() override {
        world.reset();
        window.reset();
    }

    // SDL_PushEvent copies the event and returns 1 only when it was queued; a filtered event gives
    // 0 and an error a negative value. The assertion leaves just this helper, so the calling test
    // carries on after a failure.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Focus(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // Motion and button data are different members of the SDL_Event union, so the coordinates
        // must go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    static void KeyEvent(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        Push(e);
    }

    // Events wait in Input until the next frame's start.
    void Deliver() {
        window->PollEvents(*world);
        world->RunFrames(1);
    }

    static void ExpectAt(const Input& input, int pointer, Vec2 canvas) {
        EXPECT_NEAR(input.pointerPosition(pointer).x, canvas.x, 0.01f) << "pointer " << pointer;
        EXPECT_NEAR(input.pointerPosition(pointer).y, canvas.y, 0.01f) << "pointer " << pointer;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    PauseRecorder* recorder = nullptr;
};

TEST_F(WindowEventsTest, FocusChangesPauseAndResumeOncePerChange) {
    Focus(SDL_WINDOWEVENT_FOCUS_LOST);
    Focus(SDL_WINDOWEVENT_FOCUS_LOST);
    Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    Focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    window->PollEvents(*world);
    // Four events make only two changes: the second loss and the second gain repeat the current
    // state and add nothing. The calls arrive during PollEvents, without a frame.
    EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window->closeRequested());
}

TEST_F(WindowEventsTest, MouseAndTouchArriveInCanvasUnits) {
    Input& input = Input::Of(*world);
    // The 540 x 960 window shows the 1080 x 1920 canvas at half size, y flipped.
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 910);
    Deliver();
    EXPECT_TRUE(input.pointerDown(0));
    // At half size, x is 50 / 0.5 = 100 and y is (960 - 910) / 0.5 = 100.
    ExpectAt(input, 0, {100, 100});
    Mouse(SDL_MOUSEMOTION, 270, 480);
    Deliver();
    ExpectAt(input, 0, {540, 960});
    Mouse(SDL_MOUSEBUTTONUP, 270, 480);
    Deliver();
    EXPECT_FALSE(input.pointerDown(0));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // An id far from 1 shows that the pointer number is not simply the finger id.
    finger.tfinger.fingerId = 77;
    finger.tfinger.x = 0.25f;  // normalised to the window
    finger.tfinger.y = 0.75f;
    Push(finger);
    Deliver();
    EXPECT_TRUE(input.pointerDown(1)) << "the first finger is pointer 1; the mouse is 0";
    // Normalised values scale by the canvas, with y flipped: 0.25 x 1080 = 270 and (1 - 0.75) x
    // 1920 = 480.
    ExpectAt(input, 1, {270, 480});
    finger.type = SDL_FINGERUP;
    Push(finger);
    Deliver();
    EXPECT_FALSE(input.pointerDown(1));
}

TEST_F(WindowEventsTest, ArrowsAndWasdAreKeysAndEscapeIsThePauseNotAQuit) {
    Input& input = Input::Of(*world);
    KeyEvent(SDL_KEYDOWN, SDLK_LEFT);
    KeyEvent(SDL_KEYDOWN, SDLK_w);
    window->PollEvents(*world);
    EXPECT_TRUE(input.GetKey(Key::Left));
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_FALSE(input.GetKey(Key::Right));
    KeyEvent(SDL_KEYUP, SDLK_LEFT);
    window->PollEvents(*world);
    EXPECT_FALSE(input.GetKey(Key::Left));
    EXPECT_FALSE(window->closeRequested());

    KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    Deliver();
    EXPECT_FALSE(window->closeRequested());
    EXPECT_EQ(input.pauseRequest(), PauseRequest::Toggle);
    world->RunFrames(1);
    EXPECT_EQ(input.pauseRequest(), PauseRequest::None) << "one frame per press";
    KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);  // held down: no second press
    Deliver();
    EXPECT_EQ(input.pauseRequest(), PauseRequest::None);
}

// Whatever takes the player away opens the pause (on the web, a hidden page arrives as
// HIDDEN); the ones that bring them back do not close it.
TEST_F(WindowEventsTest, LosingFocusBeingHiddenOrMinimisedAsksToOpenThePause) {
    Input& input = Input::Of(*world);
    for (Uint8 away :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}) {
        Focus(away);
        Deliver();
        EXPECT_EQ(input.pauseRequest(), PauseRequest::Open) << int(away);
    }
    for (Uint8 back :
         {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}) {
        Focus(back);
        Deliver();
        EXPECT_EQ(input.pauseRequest(), PauseRequest::None) << int(back);
    }
    // Escape and a focus loss in one frame: the player is away, so the pause stays open.
    KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    Focus(SDL_WINDOWEVENT_FOCUS_LOST);
    Deliver();
    EXPECT_EQ(input.pauseRequest(), PauseRequest::Open);
    KeyEvent(SDL_KEYUP, SDLK_ESCAPE);

    // A bot at the controls plays on; Escape is still the pause.
    window->SetPausesWhenAway(false);
    Focus(SDL_WINDOWEVENT_HIDDEN);
    Deliver();
    EXPECT_EQ(input.pauseRequest(), PauseRequest::None);
    KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    Deliver();
    EXPECT_EQ(input.pauseRequest(), PauseRequest::Toggle);
}

TEST_F(WindowEventsTest, ClosingTheWindowIsAskedFor) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    window->PollEvents(*world);
    EXPECT_TRUE(window->closeRequested());
}

}  // namespace
