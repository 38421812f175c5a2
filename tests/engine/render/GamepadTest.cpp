// Game controllers through SDL's virtual joystick, into the world: the stick, hot-plugging, the
// face buttons pressing the buttons given their role, and Start as the pause key.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Core.h"
#include "engine/render/Gamepads.h"
#include "engine/render/Window.h"
#include "engine/view/Input.h"
#include "engine/view/UI.h"

using namespace engine;

namespace {

// Records the presses of its button.
class PressCount : public Component {
public:
    int presses = 0;
    void Pressed() { ++presses; }
};

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver) savedDriver = driver;
        hadDriver = driver != nullptr;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL keeps controller input from a window without focus, which an offscreen one is.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string error;
        window = Window::Open(WindowOptions{}, &error);
        ASSERT_TRUE(window) << "cannot open an offscreen window: " << error;
        world = std::make_unique<World>();
        input = &Input::Of(*world);
        Deliver();
    }
    void TearDown() override {
        if (pad) SDL_JoystickClose(pad);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        world.reset();
        window.reset();
        SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
        if (hadDriver)
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }

    // Plugs in a virtual controller, laid out as SDL's standard one.
    void PlugIn() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(device);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        Deliver();
    }
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-y * 32767));
        Deliver();
    }
    void Tap(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        Deliver();
        SDL_JoystickSetVirtualButton(pad, button, 0);
        Deliver();
    }
    void Deliver() {
        window->PollEvents(*world);
        world->RunFrames(1);
    }

    // A button of `role` at canvas point `at` on a canvas of its own.
    PressCount& AddButton(const char* name, PadRole role, int order, Vec2 at) {
        SceneObject& o = world->CreateObject(name, &canvas->transform());
        o.transform().SetPosition(Vec3(at, 0.0f));
        Button& b = o.AddComponent<Button>();
        b.SetSize(Vec2(200.0f, 100.0f));
        b.SetPad(role, order);
        PressCount& count = o.AddComponent<PressCount>();
        b.OnClickEvent.Subscribe(&count, &PressCount::Pressed);
        return count;
    }

    std::string savedDriver;
    bool hadDriver = false;
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    Input* input = nullptr;
    int device = -1;
    SDL_Joystick* pad = nullptr;
    SceneObject* canvas = nullptr;
};

}  // namespace

TEST(GamepadDeadZoneTest, RestsInsideTheDeadZoneThenRisesToFullTravel) {
    struct Case {
        Vec2 raw;
        float length;
    } cases[] = {
        {{0.0f, 0.0f}, 0.0f}, {{0.15f, 0.1f}, 0.0f}, {{0.2f, 0.0f}, 0.0f},
        {{0.6f, 0.0f}, 0.5f}, {{0.0f, -1.0f}, 1.0f}, {{1.0f, 1.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        const Vec2 out = Gamepads::ApplyDeadZone(c.raw);
        EXPECT_NEAR(glm::length(out), c.length, 1e-4f) << c.raw.x << "," << c.raw.y;
        if (c.length > 0.0f) {
            EXPECT_GT(glm::dot(out, c.raw), 0.0f) << "keeps its direction";
        }
    }
}

TEST_F(GamepadTest, APluggedInControllerSteersAndLetsGoWhenUnplugged) {
    PlugIn();
    Stick(1.0f, 0.0f);
    EXPECT_NEAR(input->padStick().x, 1.0f, 1e-3f);
    EXPECT_NEAR(input->padStick().y, 0.0f, 1e-3f);
    EXPECT_TRUE(input->padInUse());
    Stick(0.0f, 0.1f);  // inside the dead zone
    EXPECT_EQ(input->padStick(), Vec2(0.0f));
    Stick(0.0f, 1.0f);
    EXPECT_NEAR(input->padStick().y, 1.0f, 1e-3f) << "up on the stick is up on the screen";

    SDL_JoystickClose(pad);
    pad = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    device = -1;
    Deliver();
    EXPECT_EQ(input->padStick(), Vec2(0.0f)) << "an unplugged stick stops steering";
}

TEST_F(GamepadTest, FaceButtonsPressTheReachableButtonOfTheirRoleAndStartPauses) {
    canvas = &world->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    PressCount& next = AddButton("Next", PadRole::South, 0, {540, 300});
    PressCount& buyFirst = AddButton("BuyFirst", PadRole::South, 1, {540, 900});
    PressCount& close = AddButton("Close", PadRole::East, 0, {540, 1200});
    PressCount& offCanvas = AddButton("Hidden", PadRole::South, -1, {540, -500});
    PlugIn();

    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(next.presses, 1) << "the lowest order that a tap would reach";
    EXPECT_EQ(offCanvas.presses, 0) << "a button slid off the canvas is not reachable";

    world->Find("Canvas/Next")->SetActive(false);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(buyFirst.presses, 1) << "the next one when the first is gone";

    // A widget over the button catches the tap, so the pad does not press through it.
    SceneObject& cover = world->CreateObject("Cover", &canvas->transform());
    cover.transform().SetPosition(Vec3(540, 900, 0));
    Image& image = cover.AddComponent<Image>();
    image.SetSize(Vec2(300.0f, 200.0f));
    image.SetRaycastTarget(true);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(buyFirst.presses, 1);

    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(close.presses, 1);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    window->PollEvents(*world);
    EXPECT_TRUE(input->GetKey(Key::Escape)) << "Start is the pause key";
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
    Deliver();
    EXPECT_FALSE(input->GetKey(Key::Escape));
}
