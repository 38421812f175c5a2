#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/view/Joystick.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

class UIManagerTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    // An interface root with the joystick and the two menus somewhere below it.
    SceneObject& BuildInterface(const char* name, bool menuActive = true) {
        // Holds activation back until the function returns, so the manager, added first, wakes
        // with its widgets already below it and a menu switched off here is off from the start.
        World::ActivationBatch batch(world);
        SceneObject& root = world.CreateObject(name);
        // Set to true on purpose: the first test expects registration to have cleared it.
        root.AddComponent<UIManager>().ItsATutor = true;
        SceneObject& hud = world.CreateObject("Hud", &root.transform());
        hud.AddComponent<InGameMenu>();
        world.CreateObject("Joystick", &hud.transform()).AddComponent<Joystick>();
        SceneObject& shop = world.CreateObject("UpgradeMenu", &root.transform());
        shop.AddComponent<UpgradeMenu>();
        shop.SetActive(menuActive);
        return root;
    }
};

TEST_F(UIManagerTest, RegistersAndFindsTheActiveWidgetsBelowIt) {
    SceneObject& root = BuildInterface("UI", /*menuActive=*/false);
    UIManager* ui = UIManager::Instance.Get();
    ASSERT_EQ(ui, root.GetComponent<UIManager>());
    EXPECT_EQ(ui->InGameMenu.Get(), root.GetComponentInChildren<InGameMenu>());
    EXPECT_EQ(ui->OnScreenJoystick.Get(), root.GetComponentInChildren<Joystick>());
    EXPECT_FALSE(ui->UpgradeMenu) << "an inactive menu is not found";
    EXPECT_FALSE(ui->ItsATutor);
}

TEST_F(UIManagerTest, SecondManagerRemovesItsTreeAndTheNextScenesManagerReplacesTheOld) {
    SceneObject& first = BuildInterface("UI");
    ObjPtr<SceneObject> second = &BuildInterface("UI2");
    // The surplus tree is gone after one frame, and the ObjPtr then tests false.
    world.RunFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(UIManager::Instance.Get(), first.GetComponent<UIManager>());

    // Scene change: the old interface goes, the next one registers in its place.
    Destroy(first);
    world.RunFrames(1);
    SceneObject& next = BuildInterface("NextUI");
    EXPECT_EQ(UIManager::Instance.Get(), next.GetComponent<UIManager>());
}

}  // namespace
