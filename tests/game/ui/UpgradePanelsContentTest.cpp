#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Core.h"
#include "engine/data/SceneLoader.h"
#include "engine/view/UI.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

class UpgradePanelsContentTest : public ::testing::Test, protected game::test::ContentWorld {
protected:
    // An object below the interface's root, shown or hidden.
    SceneObject& Object(const std::string& path) {
        SceneObject* ui = world.Find("UI");
        Transform* t = ui ? ui->transform().Find(path) : nullptr;
        // Throwing ends the test with the path in the message; a function returning a reference
        // has no null to give back.
        if (!t) throw std::runtime_error("no object " + path);
        return t->sceneObject();
    }
    std::string TextOf(const std::string& path) {
        const Text* text = Object(path).GetComponent<Text>();
        return text ? text->text() : "<no text>";
    }
    void Click(const std::string& path) {
        Button* button = Object(path).GetComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        button->Press();
    }
};

// The panels as a scene file wires them: the fields by their names, the buttons bound to the
// menus' operations.
TEST_F(UpgradePanelsContentTest, ButtonsFromContentBuyAndSwitchTabs) {
    // 60 pays the first price of 50 and leaves 10, short of the 150 that follows, so the second
    // click is refused.
    save.store().SetInt(StoreKeys::CashAmount, 60);
    LoadSceneFile(world, "ui/upgrade_panels.json");
    world.RunFrames(1);
    EXPECT_EQ(TextOf("UpgradeMenu/Price"), "50");
    EXPECT_EQ(TextOf("UpgradeMenu/Line/From"), "6");
    EXPECT_EQ(TextOf("UpgradeMenu/Line/To"), "8");

    Click("UpgradeMenu/Buy");
    EXPECT_EQ(GameManager::Instance->CashAmount(), 10);
    EXPECT_EQ(save.store().GetInt(StoreKeys::SpeedPrice), 150);
    EXPECT_EQ(TextOf("UpgradeMenu/Price"), "150");
    EXPECT_EQ(TextOf("UpgradeMenu/Line/From"), "8");
    EXPECT_FLOAT_EQ(GameManager::Instance->Demolisher->GetDemolisherData(DemolisherDataType::Speed),
                    8.0f);
    EXPECT_TRUE(Object("UpgradeMenu/Level1").activeSelf());
    EXPECT_TRUE(Object("UpgradeMenu/CannotBuy").activeSelf());
    Click("UpgradeMenu/Buy");  // 10 is not enough for 150
    EXPECT_EQ(GameManager::Instance->CashAmount(), 10);

    // Choosing one tab turns the other two off: each has a page, an on object and an off object,
    // and just one page shows.
    Click("Backup/CarTab");
    for (const char* shown : {"CarPage", "CarOn", "AttackOff", "DefenceOff"})
        EXPECT_TRUE(Object(std::string("Backup/") + shown).activeSelf()) << shown;
    for (const char* hidden : {"AttackPage", "DefencePage", "AttackOn", "DefenceOn", "CarOff"})
        EXPECT_FALSE(Object(std::string("Backup/") + hidden).activeSelf()) << hidden;
}

}  // namespace
