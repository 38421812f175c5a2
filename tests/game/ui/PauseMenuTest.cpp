// The pause menu in a real level scene: what opens it, that game time stands still while it is
// open, that its backdrop covers the HUD and the tutorial's finger, and the settings it shares
// with the HUD, which the save keeps across scene loads and through a reset of the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scratch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

#include "engine/data/KeyValueStore.h"
#include "engine/view/Input.h"
#include "engine/view/UI.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PauseMenu.h"
#include "tests/game/ContentWorld.h"

using game::GameManager;
using game::StoreKeys;

namespace {

class PauseMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.UseScenes().LoadSceneNow(1);
        content.RunFrames(3);
    }

    game::PauseMenu& Menu() {
        game::PauseMenu* menu = world.FindObjectOfType<game::PauseMenu>();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // A button of the active scene by its object's name (inactive ones too).
    engine::Button& ButtonNamed(const std::string& name) {
        std::vector<engine::Button*> buttons;
        world.FindObjectsOfType(buttons, true);
        for (engine::Button* b : buttons)
            if (b->sceneObject().name() == name) return *b;
        ADD_FAILURE() << "no button " << name;
        return *buttons.front();
    }
    void Escape() {
        input().SetKey(engine::Key::Escape, true);
        content.RunFrames(1);
        input().SetKey(engine::Key::Escape, false);
    }
    engine::Input& input() { return engine::Input::Of(world); }
    engine::Vec3 VehicleAt() { return GameManager::Instance->Demolisher->transform().position(); }

    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    engine::World& world = content.world;
};

TEST_F(PauseMenuTest, EscapeOrTheFocusLostStopsGameTimeUntilEscapeOrResume) {
    input().SetKey(engine::Key::Up, true);  // driving north
    content.RunFrames(30);

    struct Way {
        const char* name;
        std::function<void()> open, close;
    };
    const Way ways[] = {
        {"Escape, then Escape", [&] { Escape(); }, [&] { Escape(); }},
        {"the focus lost, then Resume",
         [&] {
             input().RequestPause(engine::PauseRequest::Open);
             content.RunFrames(1);
         },
         [&] { ButtonNamed("Resume").Press(); }},
        // A gamepad's Start is the Escape key; South or East presses Resume.
        {"a gamepad's Start, then South", [&] { Escape(); },
         [&] { input().PressPad(engine::PadButton::South); }},
        {"a gamepad's Start, then East", [&] { Escape(); },
         [&] { input().PressPad(engine::PadButton::East); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        ASSERT_TRUE(Menu().IsPaused());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        const double clock = world.clock().time;
        const engine::Vec3 at = VehicleAt();
        // The focus lost again while paused keeps the menu open.
        input().RequestPause(engine::PauseRequest::Open);
        content.RunFrames(60);
        EXPECT_TRUE(Menu().IsPaused());
        EXPECT_EQ(world.clock().time, clock);
        EXPECT_EQ(VehicleAt(), at) << "the vehicle stands while the stick key is held";

        way.close();
        content.RunFrames(30);
        EXPECT_FALSE(Menu().IsPaused());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_GT(VehicleAt().z, at.z + 1.0f) << "and drives on after";
    }

    // The application pause call alone (a test, a headless run) does not open the menu.
    world.SendApplicationPause(true);
    content.RunFrames(2);
    world.SendApplicationPause(false);
    EXPECT_FALSE(Menu().IsPaused());
}

TEST_F(PauseMenuTest, SettingsHoldAcrossASceneLoadAndAResetOfTheProgress) {
    ButtonNamed("AudioOff").Press();  // the HUD's toggle
    Escape();
    ButtonNamed("Vibration").Press();  // the pause menu's toggle
    EXPECT_FALSE(GameManager::Instance->IsAudioActive);
    EXPECT_FALSE(GameManager::Instance->IsVibrationActive);
    EXPECT_TRUE(world.Find("UI/InGameMenu/VibrationOn")) << "the HUD shows it off too";

    content.scenes->LoadSceneNow(2);
    content.RunFrames(3);
    EXPECT_FALSE(GameManager::Instance->IsAudioActive);
    EXPECT_FALSE(GameManager::Instance->IsVibrationActive);
    EXPECT_TRUE(world.Find("UI/InGameMenu/AudioOn"));
    EXPECT_FALSE(world.Find("UI/InGameMenu/AudioOff"));
    EXPECT_FALSE(Menu().IsPaused()) << "the next scene starts running";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // Progress to lose: cash, a later island, an upgrade, the tutorial done.
    engine::KeyValueStore& store = content.save.store();
    GameManager::Instance->SetCashAmount(250);
    store.SetInt(StoreKeys::CurrentSceneNumber, 2);
    store.SetInt(StoreKeys::CurrentIslandNumber, 1);
    store.SetInt(StoreKeys::SpeedLevel, 3);
    store.SetInt(StoreKeys::IsTutorialDone, 1);
    Escape();
    ButtonNamed("ResetProgress").Press();
    EXPECT_TRUE(world.Find("UI/PauseMenu/Panel/Confirmation"));
    ButtonNamed("Cancel").Press();
    EXPECT_TRUE(Menu().IsPaused());
    EXPECT_EQ(GameManager::Instance->CashAmount(), 250) << "cancelled: nothing lost";
    ButtonNamed("ResetProgress").Press();
    ButtonNamed("Reset").Press();
    ASSERT_TRUE(content.RunUntilActive("Level1"));
    content.RunFrames(3);

    EXPECT_EQ(GameManager::Instance->CashAmount(), 0);
    EXPECT_EQ(GameManager::Instance->CurrentIslandNumber, 0);
    for (std::string_view key :
         {StoreKeys::SpeedLevel, StoreKeys::IsTutorialDone, StoreKeys::CurrentIslandNumber})
        EXPECT_EQ(store.GetInt(key, 0), 0) << key;
    EXPECT_FALSE(GameManager::Instance->IsAudioActive) << "the settings stay";
    EXPECT_FALSE(GameManager::Instance->IsVibrationActive);
    EXPECT_FALSE(Menu().IsPaused());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// Drawn offscreen on a fresh save (the tutorial's finger circling on the stick): once paused,
// the brightest pixel of each thing of the HUD and the tutorial is dimmed by the backdrop, none
// drawn over it.
TEST(PauseMenuDrawTest, TheBackdropCoversTheHudAndTheTutorialsFinger) {
    testenv::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(engine::WindowOptions{}, &error);
    ASSERT_TRUE(window) << "cannot render offscreen: " << error;
    content.world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder, content.world,
                                                  *window);
    content.UseScenes().LoadSceneNow(1);
    content.RunFrames(30);

    const char* const shown[] = {"UI/Joystick/Background/StickGuide/Finger",
                                 "UI/Joystick/Background/Handle", "UI/InGameMenu/Level",
                                 "UI/InGameMenu/Cash"};
    // The brightest pixel inside the widget's rectangle, this frame.
    auto brightest = [&](const char* path) {
        engine::SceneObject* o = content.world.Find(path);
        EXPECT_TRUE(o && o->activeInHierarchy()) << path;
        if (!o) return 0;
        const engine::Widget* widget = o->GetComponent<engine::Image>();
        if (!widget) widget = o->GetComponent<engine::Text>();
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        window->ReadPixels(pixels, width, height);
        const float scale = std::min(width / 1080.0f, height / 1920.0f);
        const float left = (width - 1080.0f * scale) / 2, top = (height - 1920.0f * scale) / 2;
        const engine::Rect r = widget->WorldRect();
        int most = 0;
        for (int y = static_cast<int>(top + (1920.0f - r.max.y) * scale);
             y < static_cast<int>(top + (1920.0f - r.min.y) * scale); ++y)
            for (int x = static_cast<int>(left + r.min.x * scale);
                 x < static_cast<int>(left + r.max.x * scale); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                most = std::max(most, p[0] + p[1] + p[2]);
            }
        return most;
    };
    std::vector<int> before;
    for (const char* path : shown)
        before.push_back(brightest(path));

    engine::Input::Of(content.world).RequestPause(engine::PauseRequest::Open);
    content.RunFrames(2);
    ASSERT_TRUE(content.world.FindObjectOfType<game::PauseMenu>()->IsPaused());
    for (size_t i = 0; i < std::size(shown); ++i) {
        SCOPED_TRACE(shown[i]);
        EXPECT_GT(before[i], 300) << "something bright to dim";
        EXPECT_LT(brightest(shown[i]), before[i] * 6 / 10) << "under the backdrop";
    }
}

}  // namespace
