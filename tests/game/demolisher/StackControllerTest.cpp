#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/KeyValueStore.h"
#include "game/core/BaseController.h"
#include "game/core/StoreKeys.h"
#include "game/demolisher/StackController.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "tests/game/demolisher/CargoScene.h"

using engine::Vec3;

namespace {

class StackControllerTest : public ::testing::Test {
protected:
    // The cargo with the heads-up display's full-cargo label, hidden at scale 0.
    void Build(int capacity, int stackCount) {
        scene.BuildCargo(capacity, stackCount);
        label = &scene.world.CreateObject("MaxStackText", &scene.menu->transform());
        label->transform().SetLocalScale(Vec3(0.0f));
        game::test::SetField(*scene.menu, "_maxStackText", label);
        // Counting the raises, rather than noting one, lets a test tell a single announcement from
        // a repeated one.
        scene.cargo->OnStackFullEvent.Subscribe([this] { ++fullEvents; });
    }
    // Fills stack `index` with `n` items, placed in their slots at once.
    void Fill(int index, int n) {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with
        // fewer items.
        for (int i = 0; i < n; ++i) {
            game::ItemBase* item = scene.itemPool->ObjectPool()->Get(Vec3(0.0f));
            item->Load(scene.config);
            ASSERT_TRUE(scene.stacks[static_cast<size_t>(index)]->AddItem(item, true));
        }
    }
    std::vector<int> Capacities() const {
        std::vector<int> out;
        for (auto* s : scene.stacks)
            out.push_back(s->Capacity());
        return out;
    }
    float LabelScale() const { return label->transform().localScale().x; }

    cargo_test::CargoScene scene;
    engine::SceneObject* label = nullptr;
    int fullEvents = 0;
};

TEST(StackControllerSharesTest, TheCapacityGoesEvenlyToTheStacksAndTheRemainderToTheFirst) {
    struct Case {
        int capacity;
        int stacks;
        std::vector<int> capacities;
    };
    for (const Case& c : std::vector<Case>{{10, 2, {5, 5}},
                                           {10, 3, {4, 3, 3}},
                                           {11, 3, {4, 4, 3}},
                                           {7, 2, {4, 3}},
                                           {7, 1, {7}},
                                           {2, 3, {1, 1, 0}},
                                           {0, 2, {0, 0}}}) {
        cargo_test::CargoScene s;
        s.BuildCargo(c.capacity, c.stacks);
        std::vector<int> capacities;
        for (auto* stack : s.stacks)
            capacities.push_back(stack->Capacity());
        EXPECT_EQ(s.cargo->stackSize(), c.capacity);
        EXPECT_EQ(capacities, c.capacities) << c.capacity << " over " << c.stacks;
    }
}

TEST_F(StackControllerTest, OnlyChildrenWithAStackShareTheCapacity) {
    scene.BuildCargo(5, 2, 1.0f, [&] {
        scene.world.CreateObject("Lamp", &scene.cargo->transform());  // carries no stack
    });
    EXPECT_EQ(scene.cargo->ItemStacks().size(), 2u);
    EXPECT_EQ(Capacities(), (std::vector<int>{3, 2}));
}

TEST_F(StackControllerTest, TheTotalReachingTheCapacityMarksTheCargoFullOnceAndShowsTheLabel) {
    Build(10, 2);
    // 5 + 4 = 9, one short of 10, so the flag must still be off after five steps.
    Fill(0, 5);
    Fill(1, 4);
    scene.Steps(5);
    EXPECT_FALSE(scene.demolisher->IsStackFull);
    Fill(1, 1);  // the tenth item
    scene.Steps(1);
    EXPECT_TRUE(scene.demolisher->IsStackFull);
    EXPECT_EQ(fullEvents, 1);
    scene.Steps(60);
    EXPECT_EQ(fullEvents, 1) << "announced when it becomes full, not while it stays full";
    EXPECT_FLOAT_EQ(LabelScale(), 1.0f);

    // Unloading one item clears the flag and hides the label. Emptying the cargo while the
    // label is still scaling in leaves it hidden all the same.
    game::ItemBase* item = nullptr;
    ASSERT_TRUE(scene.stacks[0]->TryPopItem(item));
    scene.Steps(1);
    EXPECT_FALSE(scene.demolisher->IsStackFull);
    scene.Steps(30);
    EXPECT_FLOAT_EQ(LabelScale(), 0.0f);
    // The same item brings the total from 9 back to 10, which raises the event a second time.
    ASSERT_TRUE(scene.stacks[0]->AddItem(item, true));
    scene.Steps(10);  // full again, label on its way in
    ASSERT_TRUE(scene.stacks[0]->TryPopItem(item));
    scene.Steps(60);
    EXPECT_EQ(fullEvents, 2);
    EXPECT_FLOAT_EQ(LabelScale(), 0.0f);
}

TEST_F(StackControllerTest, AStackUpgradeWhileFullGrowsTheStacksAndCollectionResumes) {
    Build(4, 2);
    Fill(0, 2);
    Fill(1, 2);
    scene.Steps(1);
    ASSERT_TRUE(scene.demolisher->IsStackFull);
    scene.upgradeMenu->OnStackUpgradeEvent.Raise();  // the vehicle adds 4 and announces it
    // 4 + 4 = 8, shared as 8 / 2 = 4 for each stack, and read before a step has run.
    EXPECT_EQ(scene.cargo->stackSize(), 8);
    EXPECT_EQ(Capacities(), (std::vector<int>{4, 4}));
    scene.Steps(1);
    EXPECT_FALSE(scene.demolisher->IsStackFull);
    game::SomeItem& loot = scene.DropLoot({0.0f, 0.0f, 3.0f});
    // Both stacks hold 2 of 4, and the loot goes to the first, which then has 3.
    scene.Steps(51);
    EXPECT_FALSE(loot.sceneObject().activeSelf());
    EXPECT_EQ(scene.stacks[0]->Count(), 3);
}

TEST_F(StackControllerTest, LeavingTheSceneAfterItsLastIslandPaysTheCargoStillOnBoard) {
    Build(10, 2);
    engine::SceneObject& factoryObject = scene.AddFactory({0.0f, 0.0f, -20.0f});
    auto& base = scene.world.CreateObject("Base").AddComponent<game::BaseController>();
    game::test::SetField(base, "_factory", &factoryObject);
    scene.gameManager->BaseController = &base;
    scene.Steps(1);
    // Set after the factory is built, so the payment has to use the price in force when the scene
    // is left.
    scene.factory->BlobPrice = 6;  // whatever the factory pays now
    scene.gameManager->SetCashAmount(100);
    Fill(0, 4);
    Fill(1, 3);
    scene.menu->OnNextSceneActivate.Raise();
    EXPECT_EQ(scene.gameManager->CashAmount(), 142) << "7 items at the factory's 6";
    // 100 + 7 x 6 = 142 must have reached the store, not just the manager, by the time Raise
    // returns.
    EXPECT_EQ(scene.save.store().GetInt(game::StoreKeys::CashAmount), 142);
    EXPECT_EQ(scene.cargo->TotalCount(), 7) << "the scene is about to go; the cargo stays";
}

}  // namespace
