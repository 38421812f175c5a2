/*
 * Tests buttons, filled images, the on-screen joystick and the mapping between canvas and screen.
 * Most tests queue pointer or key changes in Input, run a frame so that the widgets act on them,
 * then read widget state or the calls logged by Menu. JoystickTest reuses the UI fixture, and its
 * tests must call Build first because the part pointers are null until then. The mapping test at
 * the end is plain arithmetic and needs no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/view/Input.h"
#include "engine/view/Joystick.h"
#include "engine/view/UI.h"

using namespace engine;

namespace {

// Target for button bindings; logging each call as text lets one comparison check both order and
// arguments.
class Menu : public Component {
public:
    std::vector<std::string> calls;
    void NextIsland() { calls.push_back("NextIsland"); }
    void SelectTab(const std::string& tab) { calls.push_back("SelectTab " + tab); }
};

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bindings refer to the component and its operations by name, so both must be registered
        // before a press. The registry is shared by the process and this runs for each test, so
        // the same names are registered repeatedly.
        ComponentRegistry::Instance()
            .Register<Menu>("Menu")
            .Operation("NextIsland", &Menu::NextIsland)
            .Operation("SelectTab", &Menu::SelectTab);
    }

    SceneObject& AddWidgetObject(const char* name, Vec2 position, Transform* parent = nullptr) {
        SceneObject& o = world.CreateObject(name, parent ? parent : &canvas.transform());
        // This is a world position even under a parent: the joystick's background and handle are
        // both given (540, 400) although one is the child of the other.
        o.transform().SetPosition(Vec3(position, 0.0f));
        return o;
    }
    // Both events are queued before the single frame, so a press and release that fall in the same
    // frame must still count as a click.
    void Press(Vec2 down, Vec2 up, int id = 0) {
        input.PushPointer({PointerEvent::Type::Down, id, down});
        input.PushPointer({PointerEvent::Type::Up, id, up});
        world.RunFrames(1);
    }

    World world;
    Input& input = Input::Of(world);
    // The canvas is made in an initialiser so that it exists before a test adds widgets under it.
    // It uses the world, which must be declared above it.
    SceneObject& canvas = [this]() -> SceneObject& {
        SceneObject& o = world.CreateObject("Canvas");
        o.AddComponent<Canvas>();
        return o;
    }();
    SceneObject& menuObject = world.CreateObject("menu");
    Menu& menu = menuObject.AddComponent<Menu>();
};

TEST_F(UITest, ButtonPressCallsItsBoundOperationsInOrder) {
    Button& button = AddWidgetObject("next", Vec2(540.0f, 300.0f)).AddComponent<Button>();
    button.SetSize(Vec2(200.0f, 100.0f));
    ButtonBinding plain;
    plain.target = &menuObject;
    plain.componentType = "Menu";
    plain.operation = "NextIsland";
    // Copying keeps the target and component type, so only the operation and its argument differ.
    ButtonBinding withArg = plain;
    withArg.operation = "SelectTab";
    withArg.argKind = ButtonBinding::ArgKind::String;
    withArg.stringArg = "Upgrades";
    button.onClick() = {plain, withArg};
    int clicks = 0;
    button.OnClickEvent.Subscribe([&] { ++clicks; });

    // The pointer moves between press and release, yet this is a click because both points lie on
    // the button.
    Press(Vec2(600.0f, 320.0f), Vec2(610.0f, 330.0f));
    EXPECT_EQ(menu.calls, (std::vector<std::string>{"NextIsland", "SelectTab Upgrades"}));
    EXPECT_EQ(clicks, 1);

    Press(Vec2(600.0f, 320.0f), Vec2(900.0f, 900.0f));  // released outside: no press
    Press(Vec2(100.0f, 100.0f), Vec2(600.0f, 320.0f));  // pressed elsewhere
    button.SetInteractable(false);
    Press(Vec2(600.0f, 320.0f), Vec2(600.0f, 320.0f));
    EXPECT_EQ(clicks, 1);

    // An image drawn over the button takes the press.
    button.SetInteractable(true);
    // The cover is a later sibling, so it is drawn after the button and gets the press first, even
    // with no handler of its own. The button was enabled again beforehand, so only the cover can
    // explain the unchanged count.
    AddWidgetObject("cover", Vec2(540.0f, 300.0f)).AddComponent<Image>();
    Press(Vec2(540.0f, 300.0f), Vec2(540.0f, 300.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, ImageFillAmountIsClampedAndFillsFromItsOrigin) {
    Image& bar = AddWidgetObject("bar", Vec2(100.0f, 1800.0f)).AddComponent<Image>();
    bar.SetSize(Vec2(800.0f, 40.0f));
    bar.SetPivot(Vec2(0.0f, 0.5f));
    bar.SetFilled(true);
    // NaN needs its own case: comparisons with it are false, so a plain clamp would let it
    // through. Here it must read back as 0.
    const struct {
        float written, read;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f},
                 {1.0f, 1.0f},  {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        bar.SetFillAmount(c.written);
        EXPECT_EQ(bar.fillAmount(), c.read) << c.written;
        // A fill of 0.3 shows 800 x 0.3 = 240 units. The left edge stays at 100, since a pivot x
        // of 0 places it at the widget's position.
        EXPECT_FLOAT_EQ(bar.VisibleRect().size().x, 800.0f * c.read) << c.written;
        EXPECT_EQ(bar.VisibleRect().min.x, 100.0f);
    }
}

class JoystickTest : public UITest {
protected:
    void Build(JoystickKind kind) {
        SceneObject& area = AddWidgetObject("joystick", Vec2(540.0f, 400.0f));
        stick = &area.AddComponent<Joystick>();
        stick->SetSize(Vec2(1080.0f, 800.0f));
        stick->SetKind(kind);
        // The handle is a child of the background, so moving the background carries both, and the
        // handle's local position is its offset from the ring's centre.
        background = &AddWidgetObject("background", Vec2(540.0f, 400.0f), &area.transform());
        background->AddComponent<Image>().SetSize(Vec2(200.0f, 200.0f));  // radius 100
        handle = &AddWidgetObject("handle", Vec2(540.0f, 400.0f), &background->transform());
        handle->AddComponent<Image>().SetSize(Vec2(80.0f, 80.0f));
        stick->SetParts(&background->transform(), &handle->transform());
        // The stick applies its kind by the end of this frame: a floating one has hidden its
        // background when Build returns.
        world.RunFrames(1);
    }
    void Pointer(PointerEvent::Type type, Vec2 at) {
        // The fixed id ties Down, Move and Up into one drag, and each event gets a frame of its
        // own.
        input.PushPointer({type, 7, at});
        world.RunFrames(1);
    }
    Joystick* stick = nullptr;
    SceneObject* background = nullptr;
    SceneObject* handle = nullptr;
};

TEST_F(JoystickTest, DragGivesAxesInRangeWithADeadZoneAndReleaseCentres) {
    Build(JoystickKind::Fixed);
    stick->SetDeadZone(0.2f);
    Pointer(PointerEvent::Type::Down, Vec2(590.0f, 400.0f));
    // (590 - 540) / 100 = 0.5. The dead zone of 0.2 cuts small input but does not rescale the
    // rest, which would give 0.375.
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);

    const struct {
        Vec2 at;
        float h, v;
    } drags[] = {
        {Vec2(540.0f, 700.0f), 0.0f, 1.0f},  // beyond the ring: clamped to length 1
        {Vec2(460.0f, 340.0f), -0.8f, -0.6f},
        {Vec2(555.0f, 400.0f), 0.0f, 0.0f},  // inside the dead zone
    };
    // Offsets are divided by the radius of 100: (-80, -60) gives (-0.8, -0.6), exactly length 1.
    // An offset of 300 would give 3 and is clamped to 1, while 15 gives 0.15, below the dead zone,
    // and reads as 0.
    for (const auto& d : drags) {
        Pointer(PointerEvent::Type::Move, d.at);
        EXPECT_NEAR(stick->Horizontal(), d.h, 1e-5f);
        EXPECT_NEAR(stick->Vertical(), d.v, 1e-5f);
    }
    // The last case left the stick in the dead zone, so it is dragged out again. The handle stops
    // one radius away although the pointer is 300 units off.
    Pointer(PointerEvent::Type::Move, Vec2(540.0f, 700.0f));
    EXPECT_NEAR(handle->transform().localPosition().y, 100.0f, 1e-4f);

    Pointer(PointerEvent::Type::Up, Vec2(540.0f, 700.0f));
    EXPECT_EQ(stick->Direction(), Vec2(0.0f));
    EXPECT_EQ(handle->transform().localPosition(), Vec3(0.0f));
}

TEST_F(JoystickTest, ArrowKeysAndWasdDriveTheSameAxes) {
    Build(JoystickKind::Fixed);
    input.SetKey(Key::Right, true);
    world.RunFrames(1);
    EXPECT_EQ(stick->Direction(), Vec2(1.0f, 0.0f));
    input.SetKey(Key::W, true);
    world.RunFrames(1);
    // Right and up together make (1, 1), which is scaled to length 1, about 0.707 per axis, so a
    // diagonal is no stronger than a single key.
    EXPECT_NEAR(stick->Horizontal(), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(stick->Vertical(), std::sqrt(0.5f), 1e-5f);
    // Keys stay down until cleared, so the earlier two must be released or they would mix with A.
    input.SetKey(Key::Right, false);
    input.SetKey(Key::W, false);
    input.SetKey(Key::A, true);
    world.RunFrames(1);
    EXPECT_EQ(stick->Direction(), Vec2(-1.0f, 0.0f));
    input.SetKey(Key::A, false);
    world.RunFrames(1);
    EXPECT_EQ(stick->Direction(), Vec2(0.0f));
}

TEST_F(JoystickTest, FloatingStickAppearsUnderThePressAndResetHidesIt) {
    Build(JoystickKind::Floating);
    EXPECT_FALSE(background->activeSelf());
    Pointer(PointerEvent::Type::Down, Vec2(200.0f, 300.0f));
    EXPECT_TRUE(background->activeSelf());
    EXPECT_EQ(background->transform().position(), Vec3(200.0f, 300.0f, 0.0f));
    Pointer(PointerEvent::Type::Move, Vec2(200.0f, 250.0f));
    // The ring's centre is now the press point, so moving from y 300 to 250 gives -50 / 100 =
    // -0.5.
    EXPECT_FLOAT_EQ(stick->Vertical(), -0.5f);

    // Pointer 7 is still down here. Reset must forget that drag as well as zero the axes, so the
    // Move below, with no new Down, has no effect.
    stick->Reset();  // as stopping the vehicle does, mid-drag
    EXPECT_EQ(stick->Direction(), Vec2(0.0f));
    EXPECT_EQ(handle->transform().localPosition(), Vec3(0.0f));
    EXPECT_FALSE(background->activeSelf());
    Pointer(PointerEvent::Type::Move, Vec2(200.0f, 150.0f));  // the old drag no longer steers
    EXPECT_EQ(stick->Direction(), Vec2(0.0f));
}

}  // namespace

namespace {

// The scale is the smaller of width / 1080 and height / 1920, and the leftover space is split
// evenly. For 1920 x 1080 it is 0.5625, so the canvas is 607.5 wide and each bar is (1920 - 607.5)
// / 2 = 656.25. A zero-sized screen uses scale 1, since 0 could not be mapped back.
TEST(CanvasMappingTest, ReferenceCanvasFitsTheWindowCentredAndMapsBack) {
    const struct {
        Vec2 screen;
        float scale;
        Vec2 offset;
    } cases[] = {
        {Vec2(1080.0f, 1920.0f), 1.0f, Vec2(0.0f)},
        {Vec2(540.0f, 960.0f), 0.5f, Vec2(0.0f)},
        {Vec2(1920.0f, 1080.0f), 0.5625f, Vec2(656.25f, 0.0f)},  // landscape: bars at the sides
        {Vec2(0.0f, 0.0f), 1.0f, Vec2(0.0f)},                    // minimised window: no NaN
    };
    for (const auto& c : cases) {
        const CanvasMapping m = CanvasMapping::ForScreen(c.screen);
        EXPECT_FLOAT_EQ(m.scale, c.scale);
        EXPECT_FLOAT_EQ(m.offset.x, c.offset.x);
        EXPECT_FLOAT_EQ(m.offset.y, c.offset.y);
        // The round trip shows that ToCanvas undoes both the scale and the offset, in each of the
        // window shapes.
        const Vec2 back = m.ToCanvas(m.ToScreen(Vec2(300.0f, 1500.0f)));
        EXPECT_NEAR(back.x, 300.0f, 1e-3f);
        EXPECT_NEAR(back.y, 1500.0f, 1e-3f);
    }
}

}  // namespace
