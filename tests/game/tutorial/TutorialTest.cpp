#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/core/StoreKeys.h"
#include "tests/game/tutorial/TutorialScene.h"

using game::StoreKeys;
using tutorial_test::TutorialScene;

namespace {

class TutorialTest : public ::testing::Test {
protected:
    // A speed level bought on the upgrade menu (free: the scene has no upgrade tuning).
    void BuyUpgrade() {
        t.scene.upgradeMenu->UpgradeSpeed();
        t.scene.world.RunFrames(1, 0.02f);
    }

    TutorialScene t;
};

TEST_F(TutorialTest, ANewPlayerGoesThroughTheThreeStepsInOrder) {
    t.Build();
    int menuOpened = 0, menuClosed = 0;
    t.scene.upgradeMenu->OnStopMovementEvent.Subscribe([&] { ++menuOpened; });
    t.scene.upgradeMenu->OnStartMovementEvent.Subscribe([&] { ++menuClosed; });
    // Step 1: the hint, the arrow to the first building and the marker over it.
    EXPECT_TRUE(TutorialScene::Shown(t.killBlobsText));
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.firstBuild->transform());
    EXPECT_TRUE(TutorialScene::Shown(t.firstEnemyArrow.Get()));
    EXPECT_FALSE(t.scene.gameManager->CanUseShop);

    t.SwingBall();
    ASSERT_EQ(t.ballHits, 1) << "the ball hits the first building";
    EXPECT_FALSE(TutorialScene::Shown(t.killBlobsText));
    EXPECT_FALSE(t.ArrowShown());
    EXPECT_FALSE(t.firstEnemyArrow) << "the marker over the first building is destroyed";
    EXPECT_EQ(t.Stored(StoreKeys::TutorialFirstStep), 1);
    EXPECT_EQ(t.tutorials[0]->_firstStepDone, 1);

    // The shop stays locked until the second step begins.
    t.EnterShop();
    EXPECT_EQ(menuOpened, 0);
    EXPECT_EQ(t.Stored(StoreKeys::TutorialSecondStep), 0);
    EXPECT_FALSE(t.scene.ui->ItsATutor);
    t.LeaveForTheIsland();

    // Step 2: reaching the factory unlocks the shop and sends the arrow there.
    t.ReachFactory();
    EXPECT_EQ(t.shopTutorialEvents, 1);
    EXPECT_TRUE(t.ArrowShown());
    EXPECT_EQ(t.ArrowTarget(), &t.shop->transform());
    EXPECT_TRUE(TutorialScene::Shown(t.shopArrow));
    EXPECT_TRUE(t.scene.gameManager->CanUseShop);
    EXPECT_EQ(t.Stored(StoreKeys::CanUseShop), 1);
    EXPECT_EQ(t.Stored(StoreKeys::TutorialSecondStep), 0);

    t.EnterShop();
    EXPECT_EQ(menuOpened, 1);
    EXPECT_FALSE(t.ArrowShown());
    EXPECT_FALSE(TutorialScene::Shown(t.shopArrow));
    EXPECT_EQ(t.Stored(StoreKeys::TutorialSecondStep), 1);
    EXPECT_EQ(t.tutorials[0]->_secondStepDone, 1);
    // Step 3: the pointer at the upgrade to buy, and the menu held open.
    EXPECT_TRUE(t.scene.ui->ItsATutor);
    EXPECT_TRUE(TutorialScene::Shown(t.finger));
    EXPECT_EQ(t.Stored(StoreKeys::IsTutorialDone), 0);
    t.LeaveForTheIsland();
    EXPECT_EQ(menuClosed, 0) << "the menu stays open until the purchase";
    t.EnterShop();

    BuyUpgrade();
    EXPECT_EQ(t.Stored(StoreKeys::SpeedLevel), 1);
    EXPECT_FALSE(t.scene.ui->ItsATutor);
    EXPECT_FALSE(TutorialScene::Shown(t.finger));
    EXPECT_EQ(t.Stored(StoreKeys::TutorialThirdStep), 1);
    EXPECT_EQ(t.Stored(StoreKeys::IsTutorialDone), 1);
    EXPECT_EQ(t.tutorials[0]->_thirdStepDone, 1);
    t.LeaveForTheIsland();
    EXPECT_EQ(menuClosed, 1);
}

// What a scene start shows for the progress stored by an earlier run.
struct ResumeCase {
    const char* name;
    int first, second, third, done;
    bool firstStepShows;   // hint, arrow to the first building and its marker
    bool upgradeStepRuns;  // the pointer shows and the menu is held open
    bool wayToShop;        // the arrow and the shop's marker lead to the waiting upgrade step
    bool tutorialStays;
};
void PrintTo(const ResumeCase& c, std::ostream* os) {
    *os << c.name;
}

class TutorialResumeTest : public TutorialTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(TutorialResumeTest, ALaterRunPicksUpWhereTheStoredProgressLeftOff) {
    const ResumeCase& c = GetParam();
    t.store().SetInt(StoreKeys::TutorialFirstStep, c.first);
    t.store().SetInt(StoreKeys::TutorialSecondStep, c.second);
    t.store().SetInt(StoreKeys::TutorialThirdStep, c.third);
    t.store().SetInt(StoreKeys::IsTutorialDone, c.done);
    t.store().SetInt(StoreKeys::CanUseShop, c.second);
    t.Build();
    t.scene.world.RunFrames(1, 0.02f);

    EXPECT_EQ(TutorialScene::Shown(t.killBlobsText), c.firstStepShows);
    EXPECT_EQ(t.ArrowShown(), c.firstStepShows || c.wayToShop);
    if (c.wayToShop) {
        EXPECT_EQ(t.ArrowTarget(), &t.shop->transform());
    } else if (c.firstStepShows) {
        EXPECT_EQ(t.ArrowTarget(), &t.firstBuild->transform());
    }
    EXPECT_EQ(static_cast<bool>(t.firstEnemyArrow), c.firstStepShows);
    EXPECT_EQ(TutorialScene::Shown(t.shopArrow), c.wayToShop);
    EXPECT_EQ(t.scene.ui->ItsATutor, c.upgradeStepRuns);
    EXPECT_EQ(TutorialScene::Shown(t.finger), c.upgradeStepRuns);
    EXPECT_EQ(static_cast<bool>(t.tutorials[0]), c.tutorialStays);
    EXPECT_EQ(t.Stored(StoreKeys::IsTutorialDone), c.done);

    // The first hit, still to come, leaves the way to a waiting upgrade step in place.
    if (c.first == 0 && c.done == 0) {
        t.SwingBall();
        ASSERT_EQ(t.Stored(StoreKeys::TutorialFirstStep), 1);
        EXPECT_EQ(t.ArrowShown(), c.wayToShop);
        EXPECT_EQ(TutorialScene::Shown(t.shopArrow), c.wayToShop);
    }

    // A finished shop step is not started again by the factory.
    t.ReachFactory();
    EXPECT_EQ(TutorialScene::Shown(t.shopArrow), c.second == 0 || c.wayToShop);
    EXPECT_TRUE(t.scene.gameManager->CanUseShop) << "unlocked now or by the stored flag";
}

INSTANTIATE_TEST_SUITE_P(
    StoredProgress, TutorialResumeTest,
    ::testing::Values(ResumeCase{"NewPlayer", 0, 0, 0, 0, true, false, false, true},
                      ResumeCase{"QuitAfterTheFirstStep", 1, 0, 0, 0, false, false, false, true},
                      ResumeCase{"QuitDuringTheUpgradeStep", 1, 1, 0, 0, false, true, true, true},
                      ResumeCase{"ShopStepsBeforeTheFirstHit", 0, 1, 0, 0, true, true, true, true},
                      ResumeCase{"TutorialDone", 1, 1, 1, 1, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialTest, ReachingTheFactoryBeforeAnyHitStartsTheShopStepBesideTheFirst) {
    t.Build();
    t.ReachFactory();
    t.LeaveForTheIsland();
    t.ReachFactory();  // every arrival while the shop step is open repeats its start harmlessly
    EXPECT_EQ(t.shopTutorialEvents, 2);
    EXPECT_TRUE(TutorialScene::Shown(t.killBlobsText)) << "step 1 is still open";
    EXPECT_TRUE(t.firstEnemyArrow);
    EXPECT_TRUE(TutorialScene::Shown(t.shopArrow));
    EXPECT_EQ(t.ArrowTarget(), &t.shop->transform()) << "the last writer of the target wins";
    EXPECT_TRUE(t.scene.gameManager->CanUseShop);

    // The whole tutorial may end with step 1 still open; the first hit then closes it.
    t.EnterShop();
    BuyUpgrade();
    EXPECT_EQ(t.Stored(StoreKeys::IsTutorialDone), 1);
    EXPECT_EQ(t.Stored(StoreKeys::TutorialFirstStep), 0);
    EXPECT_TRUE(TutorialScene::Shown(t.killBlobsText));
    t.SwingBall();
    EXPECT_EQ(t.Stored(StoreKeys::TutorialFirstStep), 1);
    EXPECT_FALSE(TutorialScene::Shown(t.killBlobsText));
    EXPECT_FALSE(t.firstEnemyArrow);
}

TEST_F(TutorialTest, ASecondTutorialRemovesItselfAndTheFirstRunsTheSteps) {
    t.Build({.tutorial = true, .tutorials = 2});
    EXPECT_TRUE(t.tutorials[0]);
    EXPECT_FALSE(t.tutorials[1]) << "the second tutorial's object is gone";
    EXPECT_EQ(game::Tutorial::singleton.Get(), t.tutorials[0].Get());

    // The registered one runs the tutorial.
    t.SwingBall();
    EXPECT_EQ(t.Stored(StoreKeys::TutorialFirstStep), 1);
    EXPECT_FALSE(t.firstEnemyArrow);
}

}  // namespace
