#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Core.h"
#include "engine/view/UI.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/UIManager.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;
using game::test::SetField;

namespace {

class StartupOrderTest : public ::testing::Test, protected game::test::ContentWorld {};

// The scene lists every dependent before what it depends on, so only the execution orders
// declared on the types can give the results below.
TEST_F(StartupOrderTest, RegistrationsPrecedeTheirReadersWhateverTheSceneOrder) {
    save.store().SetInt(StoreKeys::CashAmount, 250);
    Demolisher* demolisher = nullptr;
    StackController* cargo = nullptr;
    Text* cashLabel = nullptr;
    {
        // Without the batch each component would wake as it is added, in listing order, and the
        // vehicle would look for a storage that does not exist yet. The inner scope ends the batch
        // before the first frame.
        World::ActivationBatch batch(world);
        SceneObject& vehicle = world.CreateObject("Demolisher");
        demolisher = &vehicle.AddComponent<Demolisher>();
        // Differs from the 12 below, so a vehicle that missed the start params would still report
        // 1 and fail.
        SetField(*demolisher, "_currentMaxStack", 1);  // replaced by the start params
        cargo = &world.CreateObject("Cargo", &vehicle.transform()).AddComponent<StackController>();

        SceneObject& gmObject = world.CreateObject("GameManager");
        gmObject.AddComponent<GameManager>().Demolisher = demolisher;

        SceneObject& ui = world.CreateObject("UI");
        ui.AddComponent<UIManager>();
        SceneObject& hud = world.CreateObject("InGameMenu", &ui.transform());
        InGameMenu& menu = hud.AddComponent<InGameMenu>();
        cashLabel = &world.CreateObject("Cash", &hud.transform()).AddComponent<Text>();
        // The menu's field takes the label's object; the test keeps the Text component to read the
        // result.
        SetField(menu, "_cashAmountText", &cashLabel->sceneObject());

        auto start = std::make_shared<DemolisherStartParams>();
        start->StartMaxStack = 12;
        world.CreateObject("DataStorage").AddComponent<DataStorage>().DemolisherStartParams = start;
    }
    world.RunFrames(1);
    EXPECT_FLOAT_EQ(demolisher->GetDemolisherData(DemolisherDataType::MaxStack), 12.0f)
        << "DataStorage registered before the vehicle's creation step";
    EXPECT_EQ(cargo->stackSize(), 12)
        << "the cargo controller subscribed through the registered game manager";
    EXPECT_EQ(cashLabel->text(), "250") << "the menu subscribed before the cash was announced";
}

TEST_F(StartupOrderTest, SecondDataStorageRemovesItsOwnObject) {
    // Handles that turn false on destruction, so both objects can be tested after the frame that
    // removes one.
    ObjPtr<SceneObject> first, second;
    {
        World::ActivationBatch batch(world);
        first = &world.CreateObject("Storage");
        first->AddComponent<DataStorage>();
        second = &world.CreateObject("Storage2");
        second->AddComponent<DataStorage>();
    }
    world.RunFrames(1);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    // The survivor must also be the registered instance; an Instance pointing at the removed
    // storage would fail here.
    EXPECT_EQ(DataStorage::Instance.Get(), first->GetComponent<DataStorage>());
}

}  // namespace
