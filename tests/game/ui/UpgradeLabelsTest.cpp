// The upgrade menu's labels on the real content, bought through all five levels of each row:
// the value after a purchase reads bigger than the one before it, no label has more than three
// significant digits, and the last level says MAX.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/view/UI.h"
#include "game/core/GameManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"

namespace {

int SignificantDigits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    digits = digits.substr(first);
    // Trailing zeros of a whole number hold no figure.
    if (text.find('.') == std::string::npos)
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
    return static_cast<int>(digits.size());
}

TEST(UpgradeLabelsTest, EveryLevelReadsBetterAsBiggerInThreeDigitsAndTheLastSaysMax) {
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    content.UseScenes().LoadSceneNow(1);
    content.RunFrames(3);
    engine::World& world = content.world;
    game::UpgradeMenu& menu = *game::UIManager::Instance->UpgradeMenu;
    game::GameManager::Instance->SetCashAmount(1000000);

    const struct {
        const char* row;
        void (game::UpgradeMenu::*buy)();
    } rows[] = {{"Speed", &game::UpgradeMenu::UpgradeSpeed},
                {"Ball", &game::UpgradeMenu::UpgradeBall},
                {"Body", &game::UpgradeMenu::UpgradeBody},
                {"Stack", &game::UpgradeMenu::UpgradeStack}};
    for (const auto& r : rows) {
        const std::string at = std::string("UpgradeMenu/") + r.row;
        engine::SceneObject& row = *world.Find("UI/" + at);
        auto label = [&](const char* path) -> std::string {
            engine::SceneObject* o =
                row.transform().Find(path) ? &row.transform().Find(path)->sceneObject() : nullptr;
            const engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
            return t ? t->text() : "";
        };
        for (int level = 0; level < game::UpgradeMenu::MaxLevel; ++level) {
            SCOPED_TRACE(at + " level " + std::to_string(level));
            const std::string from = label("Stats/From"), to = label("Stats/To");
            EXPECT_LT(std::atof(from.c_str()), std::atof(to.c_str())) << from << " > " << to;
            EXPECT_LE(SignificantDigits(from), 3) << from;
            EXPECT_LE(SignificantDigits(to), 3) << to;
            EXPECT_FALSE(row.transform().Find("Max")->sceneObject().activeSelf());
            (menu.*r.buy)();
        }
        SCOPED_TRACE(at + " at the last level");
        EXPECT_FALSE(row.transform().Find("Stats")->sceneObject().activeSelf());
        EXPECT_TRUE(row.transform().Find("Max")->sceneObject().activeSelf());
        EXPECT_EQ(label("Max"), "MAX");
        EXPECT_FALSE(row.transform().Find("Buy")->sceneObject().activeSelf());
    }
}

// Once its slide has ended, every part of the open menu lies on the screen.
TEST(UpgradeLabelsTest, TheWholeMenuShowsOnceItsSlideEnds) {
    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    content.UseScenes().LoadSceneNow(1);
    content.RunFrames(3);
    engine::Event<> open, close;
    game::UIManager::Instance->UpgradeMenu->SubscribeToShop(open, close);
    open.Raise();
    content.RunFrames(static_cast<int>(game::UpgradeMenu::SlideDuration * 60.0f) + 2);

    std::vector<engine::Widget*> widgets;
    content.world.FindObjectsOfType(widgets);
    int seen = 0;
    for (const engine::Widget* w : widgets) {
        const engine::Transform* t = &w->transform();
        while (t && t->sceneObject().name() != "UpgradeMenu")
            t = t->parent();
        if (!t) continue;
        ++seen;
        const engine::Rect r = w->WorldRect();
        EXPECT_TRUE(r.min.x >= 0.0f && r.min.y >= 0.0f &&
                    r.max.x <= engine::CanvasReferenceSize.x &&
                    r.max.y <= engine::CanvasReferenceSize.y)
            << w->sceneObject().name() << " at " << r.min.x << ", " << r.min.y;
    }
    EXPECT_GT(seen, 20);
}

}  // namespace
