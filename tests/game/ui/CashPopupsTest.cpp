// What a sale shows on the HUD of the first level: a "+N" per payment that rises and fades,
// payments arriving together summed in one label, a pool that is never outgrown, and the cash
// counter's pulse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/BaseController.h"
#include "game/core/GameManager.h"
#include "game/trigger_zones/Factory.h"
#include "game/ui/CashPopups.h"
#include "tests/game/ContentWorld.h"

namespace {

class CashPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.UseScenes().LoadSceneNow(1);
        content.RunFrames(3);
        std::vector<game::CashPopups*> found;
        content.world.FindObjectsOfType(found);
        ASSERT_EQ(found.size(), 1u) << "the HUD places it";
        popups = found[0];
        factory = game::GameManager::Instance->BaseController->Factory();
        ASSERT_NE(factory, nullptr);
    }

    // The texts of the labels showing, and the highest of them on the canvas.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < game::CashPopups::PoolSize; ++i)
            if (const engine::Text* t = popups->label(i); t && t->sceneObject().activeSelf())
                out.push_back(t->text());
        return out;
    }

    void Seconds(float s) { content.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    game::CashPopups* popups = nullptr;
    game::Factory* factory = nullptr;
};

TEST_F(CashPopupsTest, PaymentsTogetherAddUpAndEachLabelRisesAndFades) {
    EXPECT_EQ(popups->shownCount(), 0);
    // An unloading cargo: one item every 0.05 s.
    for (int i = 0; i < 4; ++i) {
        factory->OnItemPaidEvent.Raise(5);
        Seconds(0.05f);
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{"+20"});
    EXPECT_GT(popups->cashScale(), 1.05f) << "the counter pulses";

    const engine::Text* first = popups->label(0);
    for (int i = 0; i < game::CashPopups::PoolSize; ++i)
        if (popups->label(i)->sceneObject().activeSelf()) first = popups->label(i);
    const float startY = first->transform().position().y;
    Seconds(0.5f);
    factory->OnItemPaidEvent.Raise(7);  // later: a label of its own
    Seconds(0.02f);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_GT(first->transform().position().y, startY) << "it rises";
    EXPECT_LT(first->color().a, 1.01f);
    EXPECT_NEAR(popups->cashScale(), 1.0f, 0.35f);

    Seconds(1.5f);
    EXPECT_EQ(popups->shownCount(), 0) << "all faded out";
    EXPECT_FLOAT_EQ(popups->cashScale(), 1.0f) << "the pulse is over";
}

TEST_F(CashPopupsTest, MorePaymentsThanLabelsReuseTheOldest) {
    for (int i = 0; i < 3 * game::CashPopups::PoolSize; ++i) {
        factory->OnItemPaidEvent.Raise(1 + i);
        Seconds(0.45f);  // each past the batching window
        EXPECT_LE(popups->shownCount(), game::CashPopups::PoolSize);
    }
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(
        std::find(shown.begin(), shown.end(), "+" + std::to_string(3 * game::CashPopups::PoolSize)),
        shown.end())
        << "the newest payment shows";
}

}  // namespace
