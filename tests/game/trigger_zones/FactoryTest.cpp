#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "game/core/StoreKeys.h"
#include "game/core/Tags.h"
#include "game/trigger_zones/Factory.h"
#include "tests/game/GameScene.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

using engine::Vec3;
using game::test::SetField;

namespace {

constexpr Vec3 FactoryAt{6.0f, 0.0f, 0.0f};
// Local to the factory, so the intake stands at (6, 1, 0) in the world.
constexpr Vec3 IntakeOffset{0.0f, 1.0f, 0.0f};

class FactoryTest : public ::testing::Test {
protected:
    // The factory with its intake point and its tagged collider, paying `moneyPerOneStone` per
    // item whatever price the scene gave it, and a stack-item template.
    void Build(int moneyPerOneStone = 3, int priceInScene = 99) {
        auto setting = std::make_shared<game::UpgradesSetting>();
        setting->MoneyPerOneStone = moneyPerOneStone;
        scene.Build([&] {
            engine::World& w = scene.world;
            scene.storage->UpgradesSetting = setting;
            engine::SceneObject& object = w.CreateObject("Factory");
            object.SetTag(std::string(game::Tags::Factory));
            object.transform().SetPosition(FactoryAt);
            object.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
            intake = &w.CreateObject("Intake", &object.transform()).transform();
            intake->SetLocalPosition(IntakeOffset);
            factory = &object.AddComponent<game::Factory>();
            SetField(*factory, "BlobPrice", priceInScene);
            SetField(*factory, "handler", &intake->sceneObject());

            itemTemplate = &item_test::AddStackItemTemplate(w);
        });
        scene.world.RunFrames(1, 0.02f);
    }

    game::ItemBase& NewItem(Vec3 at) {
        game::ItemBase* item = game::ComponentPool<game::ItemBase>::Get(itemTemplate).Get(at);
        // Items come out of the pool without this fixture's config, so it is loaded before the
        // item is used.
        item->Load(config);
        return *item;
    }

    // Counts the intake's children that have stopped moving; an item still in flight does not
    // count. Every child must carry an ItemBase, since the result of the lookup is used unchecked.
    int Delivered() const {
        int n = 0;
        for (int i = 0; i < intake->childCount(); ++i)
            if (!intake->GetChild(i)->GetComponent<game::ItemBase>()->Moving()) ++n;
        return n;
    }

    testscene::GameScene scene;
    game::Factory* factory = nullptr;
    engine::Transform* intake = nullptr;
    game::ItemBase* itemTemplate = nullptr;
    game::ItemConfigRef config = item_test::MakeConfig({0.5f});
};

TEST_F(FactoryTest, EachItemIsPaidWhenItReachesTheIntakeThenDisappears) {
    Build(3, 99);
    EXPECT_EQ(factory->BlobPrice, 3) << "the tuning's price replaces the scene's";
    std::vector<int> cash;
    std::vector<int> deliveredAtPayment;
    scene.gameManager->OnCashAmountChangedEvent.Subscribe([&](int amount) {
        cash.push_back(amount);
        // Sampled inside the cash event, which shows the state at the moment of payment and not
        // merely at the end of the run.
        deliveredAtPayment.push_back(Delivered());
    });

    std::vector<game::ItemBase*> items;
    int disappeared = 0;
    for (int i = 0; i < 10; ++i) {
        // Starts the items at x from -1 down to -14.5 in steps of 1.5, so they set out at
        // different distances from the intake.
        items.push_back(&NewItem(Vec3(-1.0f - 1.5f * static_cast<float>(i), 0.0f, 0.0f)));
        items.back()->ItemAnim()->OnDisappeared.Subscribe([&] { ++disappeared; });
        ASSERT_TRUE(factory->AddItem(items.back(), false));
    }
    EXPECT_TRUE(cash.empty()) << "an item in flight has left the cargo but is not paid yet";
    EXPECT_TRUE(items.front()->Moving());

    // Six seconds in steps of 0.02 make 300 frames, enough for the farthest item to arrive and
    // finish its clip.
    scene.world.RunSeconds(6.0f, 0.02f);
    EXPECT_EQ(cash, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
    // At the nth payment exactly n items have stopped, so an item is already at rest when its 3 is
    // added, and no two share a payment.
    EXPECT_EQ(deliveredAtPayment, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(scene.save.store().GetInt(game::StoreKeys::CashAmount), 30);
    EXPECT_EQ(disappeared, 10) << "each played its disappear clip to the end";
    for (game::ItemBase* item : items) {
        EXPECT_FALSE(item->sceneObject().activeSelf());
        // A delivered item is switched off but stays under the intake at local zero, unlike one
        // put back into its pool, which loses its parent.
        EXPECT_EQ(item->transform().parent(), intake);
        EXPECT_EQ(item->transform().localPosition(), Vec3(0.0f));
        EXPECT_EQ(item->transform().localScale(), Vec3(1.0f));
        EXPECT_EQ(item->ItemAnim()->reachedAnim, game::Anim::Bounce);
    }
}

TEST_F(FactoryTest, AnItemPlacedAtOnceIsNeitherPaidNorSwitchedOff) {
    Build();
    game::ItemBase& item = NewItem(Vec3(-3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(factory->AddItem(&item, true));
    EXPECT_EQ(item.transform().parent(), intake);
    EXPECT_EQ(item.transform().localPosition(), Vec3(0.0f));
    // The wait gives a late payment or a late switch-off time to show; the checks right after
    // AddItem could not catch either.
    scene.world.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(scene.gameManager->CashAmount(), 0);
    EXPECT_TRUE(item.sceneObject().activeSelf());
}

TEST_F(FactoryTest, TakesEveryConfigWithoutLimitAndOffersAContainersFirstConfig) {
    Build();
    auto* receiver = factory->GetComponent<game::IItemReceiver>();
    ASSERT_EQ(receiver, factory) << "how the magnetic field finds it on the touched collider";
    EXPECT_TRUE(receiver->CanReceive());
    EXPECT_EQ(receiver->Container(), intake);
    EXPECT_EQ(receiver->Position(), FactoryAt + IntakeOffset);

    const game::ItemConfigRef other = item_test::MakeConfig({1.0f});
    // The list includes a null config, which has to be accepted like the others.
    for (const game::ItemConfigRef& c : {config, other, game::ItemConfigRef()}) {
        EXPECT_TRUE(receiver->Compatible(c));
        EXPECT_EQ(receiver->CanReceiveAmount(c), INT_MAX);
    }

    engine::SceneObject& stackObject = scene.world.CreateObject("Cargo");
    auto& cargo = stackObject.AddComponent<game::ItemStack>();
    cargo.SetContainer(&stackObject.transform());
    cargo.SetCapacity(5);
    // Starts as a real config, so the null expected after the call proves that the argument was
    // written and not just left alone.
    game::ItemConfigRef offered = other;
    EXPECT_TRUE(receiver->Compatible(cargo, offered)) << "an empty container";
    EXPECT_EQ(offered, nullptr);
    cargo.AddItem(&NewItem(Vec3(0.0f)), true);
    game::ItemBase& second = NewItem(Vec3(0.0f));
    // Replaces the config NewItem loaded, giving the cargo two different ones; the first item's
    // has to be the one offered.
    second.Load(other);
    cargo.AddItem(&second, true);
    EXPECT_TRUE(receiver->Compatible(cargo, offered));
    EXPECT_EQ(offered, config);

    // A null item is refused with false, with no need for the caller to check first.
    EXPECT_FALSE(receiver->AddItem(nullptr, false));
}

TEST_F(FactoryTest, CashStopsAtItsLargestValueInsteadOfTurningNegative) {
    Build(3);
    // One below the limit, so a payment of 3 would overflow an int by 2; the amount has to stop at
    // INT_MAX.
    scene.gameManager->SetCashAmount(INT_MAX - 1);
    factory->AddItem(&NewItem(Vec3(-2.0f, 0.0f, 0.0f)), false);
    scene.world.RunSeconds(2.0f, 0.02f);
    EXPECT_EQ(scene.gameManager->CashAmount(), INT_MAX);
}

}  // namespace
