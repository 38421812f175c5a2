#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/BaseController.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/Movement.h"
#include "game/trigger_zones/Shop.h"
#include "tests/game/GameScene.h"

using engine::SceneObject;
using engine::Text;
using game::DemolisherDataType;
using game::StoreKeys;
using game::UpgradeMenu;
using game::test::SetField;

namespace {

// The view objects of one upgrade row: the from and to labels sit on a line object of their own.
struct RowView {
    Text* price = nullptr;
    SceneObject* line = nullptr;
    Text* from = nullptr;
    Text* to = nullptr;
    // One image per level, in order: the first purchase switches on images[0].
    std::vector<SceneObject*> images;
    SceneObject* max = nullptr;
    SceneObject* active = nullptr;
    // An overlay shown while the cash is below the price. It is switched separately from `active`,
    // so both can be on at once, as they are with no cash on a first run.
    SceneObject* unactive = nullptr;

    int ImagesShown() const {
        int shown = 0;
        for (SceneObject* image : images)
            shown += image->activeSelf() ? 1 : 0;
        return shown;
    }
};

// One upgrade as the tests see it: its button's operation, the menu's field prefixes, its keys,
// start price and stat.
struct Upgrade {
    const char* operation;
    const char* prefix;      // "_speed" for "_speedUpgradePriceText", ...
    const char* toField;     // the to label's field, which the rows spell differently
    const char* levelField;  // "_speedLevelImages"
    const char* maxField;    // "_maxSpeedLevel"
    std::string_view levelKey;
    std::string_view priceKey;
    int startPrice;
    DemolisherDataType stat;
};

// The four start prices differ (100, 200, 150 and 120), so a row that showed or charged another
// row's price would fail.
const Upgrade Speed{"UpgradeSpeed",           "_speed",
                    "_speedtToText",          "_speedLevelImages",
                    "_maxSpeedLevel",         StoreKeys::SpeedLevel,
                    StoreKeys::SpeedPrice,    100,
                    DemolisherDataType::Speed};
// The ball row works on the damage stat, so its fields say ball while its keys and stat say
// damage.
const Upgrade Ball{"UpgradeBall",
                   "_ball",
                   "_ballToText",
                   "_ballLevelImages",
                   "_maxBallLevel",
                   StoreKeys::DamageLevel,
                   StoreKeys::DamagePrice,
                   200,
                   DemolisherDataType::Damage};
// The stat here is a time, so an upgrade lowers it: 0.5 becomes 0.4 with a step of 0.1.
const Upgrade Body{"UpgradeBody",
                   "_body",
                   "_bodyToText",
                   "_bodyLevelImages",
                   "_maxBodyLevel",
                   StoreKeys::BodySpeedLevel,
                   StoreKeys::BodySpeedPrice,
                   150,
                   DemolisherDataType::BodyRotateTime};
const Upgrade Stack{"UpgradeStack",
                    "_stack",
                    "_stacktToText",
                    "_stackLevelImages",
                    "_maxStackLevel",
                    StoreKeys::StackLevel,
                    StoreKeys::StackPrice,
                    120,
                    DemolisherDataType::MaxStack};
const Upgrade* const AllUpgrades[] = {&Speed, &Ball, &Body, &Stack};

class UpgradeMenuTest : public ::testing::Test {
protected:
    UpgradeMenuTest() {
        scene.startParams->StartSpeed = 6.0f;
        scene.startParams->StartDamage = 10.0f;
        scene.startParams->StartMaxStack = 7;
        scene.startParams->BodyRotateTime = 0.5f;
        setting = std::make_shared<game::UpgradesSetting>();
        setting->StartSpeedUpgradePrice = Speed.startPrice;
        setting->StartDamageUpgradePrice = Ball.startPrice;
        setting->StartBodyRotateTimeUpgradePrice = Body.startPrice;
        setting->StartMaxStackUpgradePrice = Stack.startPrice;
        setting->SpeedIncreasePerLevel = 1.5f;
        setting->DamageIncreasePerLevel = 1.5f;
        setting->StackIncreasePerLevel = 3;
        setting->BodyIncreasePerLevel = 0.1f;
        setting->PriceMultipler = 2;
    }

    // The scene with the vehicle (stats, driving) and every row of the menu set up; `cash` is
    // saved before, so the game manager loads it at its creation step; `more` adds objects.
    void Build(int cash = 0, const std::function<void()>& more = {}) {
        save.store().SetInt(StoreKeys::CashAmount, cash);
        scene.Build([&] {
            // A test that needs other numbers edits `setting` before this point.
            scene.storage->UpgradesSetting = setting;
            SceneObject& vehicle = scene.world.CreateObject("Demolisher");
            rigidbody = &vehicle.AddComponent<engine::Rigidbody>();
            vehicle.AddComponent<engine::BoxCollider>();
            demolisher = &vehicle.AddComponent<game::Demolisher>();
            movement = &vehicle.AddComponent<game::Movement>();
            scene.gameManager->Demolisher = demolisher;
            // The rows are wired inside the scene's build step, ahead of the first frame run
            // below.
            for (const Upgrade* u : AllUpgrades)
                rows[u->operation] = MakeRow(*u);
            scene.upgradeMenu->transform().SetPosition(
                engine::Vec3(540.0f, UpgradeMenu::ClosedHeight, 0.0f));
            if (more) more();
        });
        // The fixture's own events take the place of a shop zone, so a test opens or closes the
        // menu by raising them.
        scene.upgradeMenu->SubscribeToShop(shopActivate, shopDeactive);
        scene.world.RunFrames(1);
    }

    // Creates the objects of one row under the menu's panel and stores them in the menu's fields
    // by name. Most field names are put together from the prefix: "_ball" gives
    // "_ballUpgradePriceText" and "_ballFromText". The to label, level images and max field come
    // from the table instead.
    RowView MakeRow(const Upgrade& u) {
        engine::World& world = scene.world;
        engine::Transform& panel = scene.upgradeMenu->transform();
        const std::string p = u.prefix;
        RowView row;
        row.price = &world.CreateObject(p + "Price", &panel).AddComponent<Text>();
        row.line = &world.CreateObject(p + "Line", &panel);
        row.from = &world.CreateObject(p + "From", &row.line->transform()).AddComponent<Text>();
        row.to = &world.CreateObject(p + "To", &row.line->transform()).AddComponent<Text>();
        for (int i = 0; i < UpgradeMenu::MaxLevel; ++i) {
            row.images.push_back(&world.CreateObject(p + "Level" + std::to_string(i), &panel));
            // The images, the max mark and the overlay start hidden, so one found shown was
            // switched on by the menu.
            row.images.back()->SetActive(false);
        }
        row.max = &world.CreateObject(p + "Max", &panel);
        row.max->SetActive(false);
        row.active = &world.CreateObject(p + "Buy", &panel);
        row.unactive = &world.CreateObject(p + "CannotBuy", &panel);
        row.unactive->SetActive(false);

        game::UpgradeMenu& menu = *scene.upgradeMenu;
        // The label fields take the scene object that carries the Text, not the Text itself.
        SetField(menu, p + "UpgradePriceText", &row.price->sceneObject());
        SetField(menu, p + "FromText", &row.from->sceneObject());
        SetField(menu, u.toField, &row.to->sceneObject());
        SetField(menu, u.levelField, row.images);
        SetField(menu, u.maxField, row.max);
        SetField(menu, p + "UpgradeButtonActive", row.active);
        SetField(menu, p + "UpgradeButtonUnactive", row.unactive);
        return row;
    }

    // What a buy button does when pressed.
    void Press(const Upgrade& u) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(engine::InvokeOperation(*scene.upgradeMenu, u.operation, nullptr));
    }

    int Cash() const { return scene.gameManager->CashAmount(); }
    float MenuHeight() const { return scene.upgradeMenu->transform().position().y; }
    // Call it after Build: indexing the map with a missing key would add a row of null pointers.
    RowView& Row(const Upgrade& u) { return rows[u.operation]; }

    testscene::GameScene scene;
    std::shared_ptr<game::UpgradesSetting> setting;
    engine::Event<> shopActivate;  // the shop zone's announcements
    engine::Event<> shopDeactive;
    engine::Rigidbody* rigidbody = nullptr;
    game::Demolisher* demolisher = nullptr;
    game::Movement* movement = nullptr;
    std::map<std::string, RowView> rows;
    // A short name for the scene's save. It is declared after `scene` because members are
    // initialised in order of declaration.
    game::test::TempSave& save = scene.save;
};

TEST_F(UpgradeMenuTest, FreshInstallShowsStartPricesStatsAndPreviews) {
    Build();
    const struct {
        const Upgrade* upgrade;
        const char* from;
        const char* to;
    } cases[] = {
        {&Speed, "6", "7.5"}, {&Ball, "10", "15"}, {&Body, "100%", "125%"}, {&Stack, "7", "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upgrade->operation);
        const RowView& row = Row(*c.upgrade);
        EXPECT_EQ(row.price->text(), std::to_string(c.upgrade->startPrice));
        EXPECT_EQ(row.from->text(), c.from);
        EXPECT_EQ(row.to->text(), c.to);
        EXPECT_EQ(row.ImagesShown(), 0);
        EXPECT_TRUE(row.line->activeSelf());
        EXPECT_FALSE(row.max->activeSelf());
        EXPECT_TRUE(row.active->activeSelf());
        EXPECT_TRUE(row.unactive->activeSelf()) << "no cash on a first run";
        EXPECT_FALSE(save.store().HasKey(c.upgrade->levelKey)) << "loading writes nothing";
    }
}

TEST_F(UpgradeMenuTest, PurchaseTakesThePriceRaisesItStoresAndChangesTheVehicle) {
    const struct {
        const Upgrade* upgrade;
        float stat;
        const char* from;
        const char* to;
    } cases[] = {{&Speed, 7.5f, "7.5", "9"},
                 {&Ball, 15.0f, "15", "22.5"},
                 {&Body, 0.4f, "125%", "167%"},
                 {&Stack, 10.0f, "10", "13"}};
    Build(1000);
    std::vector<int> levels;
    auto& menu = *scene.upgradeMenu;
    menu.OnSpeedUpgradeEvent.Subscribe([&](int level) { levels.push_back(level); });
    menu.OnBallUpgradeEvent.Subscribe([&](int level) { levels.push_back(level); });
    menu.OnBodyUpgradeEvent.Subscribe([&](int level) { levels.push_back(level); });
    menu.OnStackUpgradeEvent.Subscribe([&] { levels.push_back(-1); });

    int cash = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.upgrade->operation);
        levels.clear();
        Press(*c.upgrade);
        cash -= c.upgrade->startPrice;
        EXPECT_EQ(Cash(), cash);
        EXPECT_EQ(save.store().GetInt(StoreKeys::CashAmount), cash);
        EXPECT_EQ(save.store().GetInt(c.upgrade->priceKey), c.upgrade->startPrice * 2);
        EXPECT_EQ(save.store().GetInt(c.upgrade->levelKey), 1);
        EXPECT_EQ(levels, std::vector<int>{c.upgrade == &Stack ? -1 : 1});
        EXPECT_NEAR(demolisher->GetDemolisherData(c.upgrade->stat), c.stat, 1e-5f);
        const RowView& row = Row(*c.upgrade);
        EXPECT_EQ(row.price->text(), std::to_string(c.upgrade->startPrice * 2));
        EXPECT_EQ(row.from->text(), c.from);
        EXPECT_EQ(row.to->text(), c.to);
        EXPECT_EQ(row.ImagesShown(), 1);
        EXPECT_TRUE(row.images[0]->activeSelf());
    }
    EXPECT_FALSE(save.store().HasKey("StackPrice")) << "the stack price lives under MaxStackPrice";
}

TEST_F(UpgradeMenuTest, CashExactlyThePriceBuysAndEveryOverlayThenShows) {
    Build(Speed.startPrice);
    // With 100 in hand speed's overlay is hidden, since 100 is not more than 100, while 120, 150
    // and 200 are out of reach. After the purchase the cash is 0 and speed costs 200, so all four
    // overlays show.
    for (const Upgrade* u : AllUpgrades)
        ASSERT_EQ(Row(*u).unactive->activeSelf(), u->startPrice > Speed.startPrice) << u->operation;
    Press(Speed);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(save.store().GetInt(StoreKeys::SpeedLevel), 1);
    for (const Upgrade* u : AllUpgrades)
        EXPECT_TRUE(Row(*u).unactive->activeSelf()) << u->operation;
}

// One state in which buying speed must be refused.
struct Refusal {
    const char* name;
    int cash;
    int level;  // saved before the scene loads
    int price;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name, so it has to stay
// in the same namespace as the type.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeMenuRefusalTest : public UpgradeMenuTest,
                               public ::testing::WithParamInterface<Refusal> {};

TEST_P(UpgradeMenuRefusalTest, ChangesNothing) {
    const Refusal& c = GetParam();
    save.store().SetInt(StoreKeys::SpeedLevel, c.level);
    save.store().SetInt(StoreKeys::SpeedPrice, c.price);
    // Level and price go into the save first, because the menu loads them from there at start.
    Build(c.cash);
    int raised = 0;
    scene.upgradeMenu->OnSpeedUpgradeEvent.Subscribe([&](int) { ++raised; });
    const RowView& row = Row(Speed);
    // Copied before the press, so the later comparison is with the old text.
    const std::string priceText = row.price->text();
    const std::string fromText = row.from->text();

    Press(Speed);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(Cash(), c.cash);
    EXPECT_EQ(save.store().GetInt(StoreKeys::CashAmount), c.cash);
    EXPECT_EQ(save.store().GetInt(StoreKeys::SpeedLevel), c.level);
    EXPECT_EQ(save.store().GetInt(StoreKeys::SpeedPrice), c.price);
    // Still the start value even with level 5 or 7 saved: a saved level does not by itself raise
    // the stat.
    EXPECT_FLOAT_EQ(demolisher->GetDemolisherData(DemolisherDataType::Speed), 6.0f);
    EXPECT_EQ(row.price->text(), priceText);
    EXPECT_EQ(row.from->text(), fromText);
}

// The first case has 99 for a price of 100. The other two can afford the price, so only the level
// can refuse them: 5 is the last level, where the price has reached 100 * 2^5 = 3200, and 7 lies
// beyond it. The names become part of the test names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Purchases, UpgradeMenuRefusalTest,
    ::testing::Values(Refusal{"OneShortOfThePrice", 99, 0, 100},
                      Refusal{"AtTheLastLevel", 100000, 5, 3200},
                      Refusal{"PastTheLastLevelInAnEditedSave", 100000, 7, 100}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(UpgradeMenuTest, FiveLevelsCostTheStartPriceTimesMultiplierPowersThenTheRowIsMaxed) {
    Build(10000);
    const RowView& row = Row(Ball);
    int spent = 0;
    for (int level = 1; level <= UpgradeMenu::MaxLevel; ++level) {
        SCOPED_TRACE(level);
        // Shifting left by level - 1 doubles the start price each time: 200, 400, 800, 1600 and
        // 3200, together 6200 of the 10000.
        const int price = Ball.startPrice << (level - 1);
        EXPECT_EQ(row.price->text(), std::to_string(price));
        Press(Ball);
        spent += price;
        EXPECT_EQ(Cash(), 10000 - spent);
        EXPECT_EQ(row.ImagesShown(), level);
        // At the fifth level the row changes over: the max mark comes on, and the buy button and
        // the line with the labels go off.
        EXPECT_EQ(row.max->activeSelf(), level == UpgradeMenu::MaxLevel);
        EXPECT_EQ(row.active->activeSelf(), level < UpgradeMenu::MaxLevel);
        EXPECT_EQ(row.line->activeSelf(), level < UpgradeMenu::MaxLevel);
    }
    EXPECT_EQ(row.price->text(), "6400") << "the price is multiplied once more at the last level";
    EXPECT_EQ(save.store().GetInt(StoreKeys::DamagePrice), 6400);
    // Damage is multiplied at each level, and 1.5 to the fifth power is 7.59375, which gives
    // 75.9375.
    EXPECT_FLOAT_EQ(demolisher->GetDemolisherData(DemolisherDataType::Damage), 10.0f * 7.59375f);

    Press(Ball);  // a sixth purchase
    EXPECT_EQ(Cash(), 10000 - spent);
    EXPECT_EQ(save.store().GetInt(StoreKeys::DamageLevel), UpgradeMenu::MaxLevel);
}

TEST_F(UpgradeMenuTest, ALoadedMaxLevelShowsTheRowMaxedAtStart) {
    save.store().SetInt(StoreKeys::StackLevel, 5);
    // 120 * 2^5 = 3840, the price that five purchases leave in the save.
    save.store().SetInt(StoreKeys::StackPrice, 3840);
    Build();
    const RowView& row = Row(Stack);
    EXPECT_EQ(row.price->text(), "3840");
    EXPECT_EQ(row.ImagesShown(), 5);
    EXPECT_FALSE(row.line->activeSelf());
    EXPECT_TRUE(row.max->activeSelf());
    EXPECT_FALSE(row.active->activeSelf());
    EXPECT_TRUE(row.unactive->activeSelf()) << "the overlay still follows the price";
}

TEST_F(UpgradeMenuTest, PricesStopAtTheLargestCashInsteadOfTurningNegative) {
    // 5,000,000 * 1000 is beyond the int limit of 2,147,483,647, so the new price has to be held
    // at that limit. The cash starts at the limit too, which lets the purchase go through.
    setting->PriceMultipler = 1000;
    save.store().SetInt(StoreKeys::SpeedPrice, 5'000'000);
    Build(std::numeric_limits<int>::max());
    Press(Speed);
    EXPECT_EQ(save.store().GetInt(StoreKeys::SpeedPrice), std::numeric_limits<int>::max());
    EXPECT_EQ(Row(Speed).price->text(), std::to_string(std::numeric_limits<int>::max()));
}

TEST_F(UpgradeMenuTest, OpeningSlidesUpHidesTheStickAndStopsTheVehicleClosingUndoesIt) {
    Build();
    // The key stays down for the whole test, so the vehicle stops and starts again through the
    // menu alone.
    scene.input->SetKey(engine::Key::Right, true);
    scene.world.RunFrames(5);
    ASSERT_TRUE(movement->IsMoving);
    int stops = 0, starts = 0;
    scene.upgradeMenu->OnStopMovementEvent.Subscribe([&] { ++stops; });
    scene.upgradeMenu->OnStartMovementEvent.Subscribe([&] { ++starts; });

    // Cash earned while the menu was closed shows when it opens.
    scene.gameManager->SetCashAmount(Speed.startPrice);
    // A change of cash does not refresh the rows; the overlay is worked out again on opening.
    EXPECT_TRUE(Row(Speed).unactive->activeSelf());
    shopActivate.Raise();
    EXPECT_FALSE(Row(Speed).unactive->activeSelf());
    // All but the slide happens inside the raised event, so no frame is run before these checks.
    EXPECT_FALSE(scene.joystick->sceneObject().activeSelf());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(movement->IsMoving);
    EXPECT_EQ(rigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);

    // Thirty frames in, the panel is between its two heights; after 61 it has arrived.
    scene.world.RunFrames(30);
    EXPECT_GT(MenuHeight(), UpgradeMenu::ClosedHeight);
    EXPECT_LT(MenuHeight(), UpgradeMenu::OpenHeight);
    scene.world.RunFrames(31);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::OpenHeight);
    EXPECT_NEAR(rigidbody->velocity().x, 0.0f, 1e-4f) << "the held key does not drive";

    // Cash changing by another route while open is not shown until the next opening.
    scene.gameManager->SetCashAmount(0);
    EXPECT_FALSE(Row(Speed).unactive->activeSelf());

    shopDeactive.Raise();
    EXPECT_TRUE(scene.joystick->sceneObject().activeSelf());
    EXPECT_EQ(starts, 1);
    // Closing brings back the driving constraints, not an unconstrained body: height and rotation
    // stay frozen.
    EXPECT_EQ(rigidbody->constraints(), engine::RigidbodyConstraints::FreezePositionY |
                                            engine::RigidbodyConstraints::FreezeRotation);
    scene.world.RunFrames(61);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::ClosedHeight);
    // Movement resumes from the held key, at the start speed of 6.
    EXPECT_TRUE(movement->IsMoving);
    EXPECT_NEAR(rigidbody->velocity().x, 6.0f, 1e-4f);
}

TEST_F(UpgradeMenuTest, ClosingHalfwayUpSlidesDownFromWhereTheMenuIs) {
    Build();
    shopActivate.Raise();
    scene.world.RunFrames(30);
    const float halfway = MenuHeight();
    ASSERT_GT(halfway, UpgradeMenu::ClosedHeight);
    // The opening slide is still under way here, so closing has to take over from it.
    shopDeactive.Raise();
    scene.world.RunFrames(1);
    EXPECT_LT(MenuHeight(), halfway);
    scene.world.RunFrames(60);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::ClosedHeight);
    // A leftover opening slide would lift the panel again in this stretch.
    scene.world.RunFrames(60);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::ClosedHeight) << "the opening slide is gone";
}

TEST_F(UpgradeMenuTest, ACloseControlWorksThroughItsBoundOperation) {
    Build();
    shopActivate.Raise();
    // The operation is found by this string, which is also how content binds a button, so it must
    // match the registered name.
    ASSERT_TRUE(engine::InvokeOperation(*scene.upgradeMenu, "DeactivateUpdateMenu", nullptr));
    EXPECT_TRUE(scene.joystick->sceneObject().activeSelf());
}

// One tutorial run: the count to start from and what each purchase should set off. The length of
// `doneAfterEachPurchase` is also the number of purchases made.
struct TutorialCase {
    const char* name;
    int upgradesDoneAtStart;
    std::vector<bool> doneAfterEachPurchase;  // OnTutorDoneEvent raised by that purchase
    bool fingerHiddenAfterFirst;
};

void PrintTo(const TutorialCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeMenuTutorialTest : public UpgradeMenuTest,
                                public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(UpgradeMenuTutorialTest, PurchasesCountForTheTutorial) {
    const TutorialCase& c = GetParam();
    Build(10000);
    SceneObject& finger = scene.world.CreateObject("Finger");
    scene.ui->UpgradeFinger1 = &finger;
    // Set after Build, so that start-up cannot overwrite the tutorial state.
    scene.ui->ItsATutor = true;
    scene.ui->UpgradesDone = c.upgradesDoneAtStart;
    // The handler notes the cash at the moment of the event, which shows where in the purchase it
    // is raised.
    std::vector<int> cashWhenDone;
    scene.upgradeMenu->OnTutorDoneEvent.Subscribe([&] { cashWhenDone.push_back(Cash()); });

    int cash = Cash();
    for (size_t i = 0; i < c.doneAfterEachPurchase.size(); ++i) {
        SCOPED_TRACE(i);
        cashWhenDone.clear();
        Press(Speed);
        if (c.doneAfterEachPurchase[i]) {
            // In the two-purchase case the second press starts with 9900 and costs 200, so 9900 is
            // expected here, not 9700.
            EXPECT_EQ(cashWhenDone, std::vector<int>{cash}) << "raised before the cash is taken";
        } else {
            EXPECT_TRUE(cashWhenDone.empty());
        }
        if (i == 0) {
            EXPECT_EQ(!finger.activeSelf(), c.fingerHiddenAfterFirst);
        }
        cash = Cash();
    }
    // Each purchase adds one to the count, whether or not it raises the done event.
    EXPECT_EQ(scene.ui->UpgradesDone,
              c.upgradesDoneAtStart + static_cast<int>(c.doneAfterEachPurchase.size()));
}

// The purchase that takes the count from 0 to 1 raises the done event. Starting at -1, the first
// purchase only reaches 0 and hides the finger, and the second raises the event.
INSTANTIATE_TEST_SUITE_P(
    Steps, UpgradeMenuTutorialTest,
    ::testing::Values(TutorialCase{"FirstPurchaseFinishes", 0, {true}, false},
                      TutorialCase{"OneExtraPurchaseFirstHidesTheFinger", -1, {false, true}, true}),
    [](const ::testing::TestParamInfo<TutorialCase>& info) {
        return std::string(info.param.name);
    });

struct TutorialCloseCase {
    const char* name;
    int cash;
    bool staysOpen;
};
void PrintTo(const TutorialCloseCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradeMenuTutorialCloseTest : public UpgradeMenuTest,
                                     public ::testing::WithParamInterface<TutorialCloseCase> {};

// During the tutorial's upgrade step the menu waits for a purchase, but only one the cash can
// pay: with nothing affordable it closes, its pointer goes, and both come back with the next
// opening.
TEST_P(UpgradeMenuTutorialCloseTest, TheMenuStaysOpenOnlyWhileAnUpgradeIsAffordable) {
    const TutorialCloseCase& c = GetParam();
    Build(c.cash);
    SceneObject& finger = scene.world.CreateObject("Finger");
    scene.ui->UpgradeFinger1 = &finger;
    shopActivate.Raise();
    scene.ui->ItsATutor = true;  // the shop's first opening starts the step
    scene.world.RunFrames(61);
    int starts = 0;
    scene.upgradeMenu->OnStartMovementEvent.Subscribe([&] { ++starts; });
    ASSERT_TRUE(engine::InvokeOperation(*scene.upgradeMenu, "DeactivateUpdateMenu", nullptr));
    scene.world.RunFrames(61);
    EXPECT_FLOAT_EQ(MenuHeight(),
                    c.staysOpen ? UpgradeMenu::OpenHeight : UpgradeMenu::ClosedHeight);
    EXPECT_EQ(scene.joystick->sceneObject().activeSelf(), !c.staysOpen);
    EXPECT_EQ(starts, c.staysOpen ? 0 : 1);
    EXPECT_EQ(finger.activeSelf(), c.staysOpen);
    EXPECT_EQ(rigidbody->constraints() == engine::RigidbodyConstraints::FreezeAll, c.staysOpen);
    EXPECT_TRUE(scene.ui->ItsATutor) << "the step stays open";
    if (c.staysOpen) return;

    shopActivate.Raise();  // the next visit
    scene.world.RunFrames(61);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::OpenHeight);
    EXPECT_TRUE(finger.activeSelf()) << "the pointer is back";
}

INSTANTIATE_TEST_SUITE_P(
    Cash, UpgradeMenuTutorialCloseTest,
    ::testing::Values(TutorialCloseCase{"CheapestAffordable", Speed.startPrice, true},
                      TutorialCloseCase{"OneShortOfTheCheapest", Speed.startPrice - 1, false},
                      TutorialCloseCase{"None", 0, false}),
    [](const ::testing::TestParamInfo<TutorialCloseCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(UpgradeMenuTest, TheMenuStaysOpenWhileTheTutorialRunsUntilItsStepIsOver) {
    Build(Stack.startPrice);
    shopActivate.Raise();
    scene.world.RunFrames(61);
    int starts = 0;
    scene.upgradeMenu->OnStartMovementEvent.Subscribe([&] { ++starts; });
    scene.ui->ItsATutor = true;
    shopDeactive.Raise();
    scene.world.RunFrames(61);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::OpenHeight);
    EXPECT_FALSE(scene.joystick->sceneObject().activeSelf());
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(rigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);

    scene.ui->ItsATutor = false;  // the tutorial's step is over
    shopDeactive.Raise();
    EXPECT_TRUE(scene.joystick->sceneObject().activeSelf());
    EXPECT_EQ(starts, 1);
}

TEST(UpgradeMenuFormat, StatValuesShowThreeSignificantDigitsWithoutTrailingZeros) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{15.0f, "15"},
                 {0.4f, "0.4"},
                 {0.5f - 0.1f, "0.4"},
                 {22.5f, "22.5"},
                 {1.0f / 3.0f, "0.333"},
                 {0.6f - 0.08f * 2.0f, "0.44"},
                 {33.75f, "33.8"},
                 {50.625f, "50.6"},
                 {75.9375f, "75.9"},
                 {99.96f, "100"},
                 {113.9f, "114"},
                 {-0.25f, "-0.25"},
                 {1234567.0f, "1230000"},
                 {-0.0001f, "-0.0001"},
                 {1e-9f, "0"},
                 {0.0f, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(game::FormatStatValue(c.value), c.text) << c.value;

    const struct {
        float start, time;
        const char* text;
    } turning[] = {{0.6f, 0.6f, "100%"}, {0.6f, 0.52f, "115%"}, {0.6f, 0.2f, "300%"},
                   {0.6f, 0.0f, "MAX"},  {0.6f, -0.04f, "MAX"}, {0.0f, 0.5f, "MAX"}};
    for (const auto& c : turning)
        EXPECT_EQ(game::FormatTurningSpeed(c.start, c.time), c.text) << c.start << " " << c.time;
}

// The whole road through the base's shop zone: the vehicle drives in, the menu opens 0.2 s later
// and stops it inside, a close control lets it go, and it drives out.
TEST_F(UpgradeMenuTest, TheShopZoneOpensTheMenuAndTheVehicleDrivesOutAfterClosingIt) {
    save.store().SetInt(StoreKeys::TutorialSecondStep, 1);
    Build(0, [&] {
        SceneObject& base = scene.world.CreateObject("Base");
        SceneObject& zone = scene.world.CreateObject("Shop", &base.transform());
        auto& box = zone.AddComponent<engine::BoxCollider>();
        // A box 4 wide reaches 2 to each side of its centre, which leaves the vehicle's start at x
        // = -6 well outside.
        box.SetSize(engine::Vec3(4.0f));
        // A trigger reports the overlap without blocking, so the vehicle can drive in and out.
        box.SetIsTrigger(true);
        zone.AddComponent<game::Shop>();
        SetField(base.AddComponent<game::BaseController>(), "_shop", &zone);
        scene.gameManager->BaseController = base.GetComponent<game::BaseController>();
    });
    scene.gameManager->CanUseShop = true;
    demolisher->sceneObject().SetTag("Player");
    rigidbody->transform().SetPosition(engine::Vec3(-6.0f, 0.0f, 0.0f));
    int stops = 0, starts = 0;
    scene.upgradeMenu->OnStopMovementEvent.Subscribe([&] { ++stops; });
    scene.upgradeMenu->OnStartMovementEvent.Subscribe([&] { ++starts; });

    scene.input->SetKey(engine::Key::Right, true);
    // At 6 units a second the vehicle would come to about x = 3 in 1.5 s if nothing stopped it, so
    // a position below 2.5 shows that it was stopped.
    scene.world.RunSeconds(1.5f);
    ASSERT_EQ(stops, 1) << "the vehicle drove into the shop";
    const float stoppedAt = rigidbody->position().x;
    EXPECT_LT(stoppedAt, 2.5f) << "stopped inside the zone";
    // The key is still down, so the unchanged position shows that the freeze holds while the menu
    // finishes opening.
    scene.world.RunSeconds(1.0f);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::OpenHeight);
    EXPECT_NEAR(rigidbody->position().x, stoppedAt, 1e-3f);

    scene.upgradeMenu->DeactivateUpdateMenu();  // the panel's close control
    scene.world.RunSeconds(2.0f);
    EXPECT_GT(rigidbody->position().x, 3.0f) << "drove out of the zone";
    // The vehicle is still inside when the control closes the menu, so leaving the zone closes it
    // once more and raises the start event again. Nothing reopens the menu in between, so `stops`
    // stays at 1.
    EXPECT_EQ(starts, 2) << "closed by the control, then by leaving";
    EXPECT_EQ(stops, 1);
    EXPECT_FLOAT_EQ(MenuHeight(), UpgradeMenu::ClosedHeight);
}

}  // namespace
