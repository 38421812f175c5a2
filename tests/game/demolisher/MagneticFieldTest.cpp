#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/buildings/SomeItem.h"
#include "game/demolisher/MagneticField.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "tests/game/demolisher/CargoScene.h"

using engine::Vec3;
using game::ItemPool;

namespace {

// A receiver that says it takes items and then refuses each one.
class RefusingReceiver final : public engine::Component, public game::IItemReceiver {
public:
    // Together with CanReceive and CanReceiveAmount this promises room for everything, so the
    // refusal comes as late as possible, in AddItem.
    bool Compatible(const game::ItemConfigRef&) override { return true; }
    // The overload that picks an item out of a container finds none: it clears the output and
    // returns false.
    bool Compatible(game::IItemContainerReadonly&, game::ItemConfigRef& item) override {
        item = nullptr;
        return false;
    }
    Vec3 Position() const override { return transform().position(); }
    int CanReceiveAmount(const game::ItemConfigRef&) override { return game::UnlimitedAmount; }
    bool CanReceive() const override { return true; }
    bool AddItem(game::ItemBase*, bool) override {
        // Counts attempts, so a test can tell a refused item from one that was not offered at all.
        ++offers;
        return false;
    }
    void ItemStacked(game::ItemBase*) override {}
    engine::Transform* Container() const override { return &transform(); }
    int offers = 0;
};

class MagneticFieldTest : public ::testing::Test {
protected:
    // Adds `n` items to the first cargo stack, placed in their slots at once.
    void Load(int n) {
        // Fills the stack directly from the pool, without loot or a sweep, so the items are there
        // before the vehicle moves.
        for (int i = 0; i < n; ++i) {
            game::ItemBase* item = scene.itemPool->ObjectPool()->Get(Vec3(0.0f));
            item->Load(scene.config);
            // A failed assertion leaves only this helper; the calling test goes on with fewer
            // items.
            ASSERT_TRUE(scene.stacks[0]->AddItem(item, true));
        }
    }
    // Jumps there without passing the space between, so nothing on the way is touched.
    void DriveTo(const Vec3& at) { scene.vehicle->transform().SetPosition(at); }

    cargo_test::CargoScene scene;
    int zoneEntries = 0;
};

TEST_F(MagneticFieldTest, ReadyLootInTheSweepBecomesAStackItemFlyingOntoTheCargo) {
    scene.BuildCargo(5);
    game::SomeItem& early = scene.DropLoot({0.0f, 0.0f, 3.0f});
    scene.Steps(30);
    game::SomeItem& late = scene.DropLoot({0.5f, 0.0f, 5.0f});
    const int freeLoot = scene.gameManager->ItemsPool->FreeCount();
    scene.Steps(19);  // `early` has lain 0.98 s: swept past
    EXPECT_TRUE(early.sceneObject().activeSelf());
    EXPECT_EQ(scene.stacks[0]->Count(), 0);
    EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill);

    scene.Steps(1);  // one second: collected in this frame's sweep
    EXPECT_FALSE(early.sceneObject().activeSelf());
    EXPECT_TRUE(late.sceneObject().activeSelf());
    EXPECT_EQ(scene.gameManager->ItemsPool->FreeCount(), freeLoot + 1) << "back in its pool";
    ASSERT_EQ(scene.stacks[0]->Count(), 1);
    EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill - 1) << "taken from the pool";
    game::ItemBase* item = scene.stacks[0]->StackItems()[0].Get();
    EXPECT_EQ(item->Config(), scene.config);
    EXPECT_TRUE(item->Moving());
    EXPECT_EQ(item->transform().position(), Vec3(0.0f, 0.0f, 3.0f)) << "starts at the loot";
    EXPECT_EQ(item->transform().rotation(), engine::QuatIdentity());

    scene.Steps(30);
    EXPECT_FALSE(late.sceneObject().activeSelf()) << "a later sweep takes it once ready";
    EXPECT_EQ(scene.stacks[0]->Count(), 2);
    scene.Steps(200);
    EXPECT_FALSE(item->Moving());
    EXPECT_EQ(item->transform().parent(), &scene.stacks[0]->transform()) << "landed in its slot";
    EXPECT_EQ(scene.gameManager->unreceiveItems.size(), 0u) << "only breaks record loot";
}

TEST_F(MagneticFieldTest, OnlyLootTaggedItemOnTheSweptLayersAheadIsCollected) {
    // Room for more than all the loot here, so a full cargo cannot be the reason that something
    // stays.
    scene.BuildCargo(10);
    struct Case {
        const char* what;
        Vec3 at;
        int layer;
        const char* tag;
        bool collected;
    };
    // Each refused row breaks one condition that the last row meets. That row shows the sweep was
    // working, and its loot lies farther ahead than the two refused for tag and layer.
    const std::vector<Case> cases = {
        {"not tagged Item", {-0.5f, 0.0f, 3.0f}, cargo_test::LootLayer, "Untagged", false},
        {"outside the layer mask", {0.5f, 0.0f, 4.0f}, 9, "Item", false},
        {"behind the vehicle", {0.0f, 0.0f, -4.0f}, cargo_test::LootLayer, "Item", false},
        {"beyond the sweep", {0.0f, 0.0f, 12.0f}, cargo_test::LootLayer, "Item", false},
        {"to the side of the sweep", {3.0f, 0.0f, 5.0f}, cargo_test::LootLayer, "Item", false},
        {"ready loot ahead", {0.0f, 0.0f, 6.0f}, cargo_test::LootLayer, "Item", true},
    };
    std::vector<game::SomeItem*> loot;
    for (const Case& c : cases)
        loot.push_back(&scene.DropLoot(c.at, c.layer, c.tag));
    // Tagged and on the layer, but no loot item: nothing to collect.
    engine::SceneObject& stone = scene.world.CreateObject("Stone");
    // Passes the tag and layer tests, so only the lack of a loot component keeps it out.
    stone.SetTag("Item");
    stone.SetLayer(cargo_test::LootLayer);
    stone.transform().SetPosition({0.0f, 0.0f, 8.0f});
    stone.AddComponent<engine::SphereCollider>();

    // 1.6 s, so all the loot is past its one second and waiting explains none of the results.
    scene.Steps(80);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(!loot[i]->sceneObject().activeSelf(), cases[i].collected) << cases[i].what;
    EXPECT_EQ(scene.stacks[0]->Count(), 1);
    EXPECT_TRUE(stone.activeSelf());
}

TEST_F(MagneticFieldTest, AFullCargoStopsTheSweepAndPausesCollectionUntilItHasRoom) {
    scene.BuildCargo(1);
    int fullEvents = 0;
    scene.cargo->OnStackFullEvent.Subscribe([&] { ++fullEvents; });
    std::vector<game::SomeItem*> loot;
    for (float z : {3.0f, 4.0f, 5.0f})
        loot.push_back(&scene.DropLoot({0.0f, 0.0f, z}));
    // All three become ready in the same step, so one sweep meets more loot than the single slot
    // can hold.
    scene.Steps(60);
    int lying = 0;
    for (auto* l : loot)
        lying += l->sceneObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(lying, 2) << "room for one: the others stay on the ground";
    EXPECT_EQ(scene.stacks[0]->Count(), 1);
    EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill - 1) << "no stack item for the others";
    EXPECT_TRUE(scene.demolisher->IsStackFull);
    EXPECT_EQ(fullEvents, 1);

    // Unloading one item clears the flag, and the next sweep takes one more.
    game::ItemBase* item = nullptr;
    ASSERT_TRUE(scene.stacks[0]->TryPopItem(item));
    // The popped item belongs to no stack now, so the test hides it itself.
    item->sceneObject().SetActive(false);
    scene.Steps(1);
    EXPECT_FALSE(scene.demolisher->IsStackFull);
    // The flag falls in one step and rises again in the next, when waiting loot fills the slot.
    // Running both at once would hide the change.
    scene.Steps(1);
    EXPECT_EQ(scene.stacks[0]->Count(), 1);
    EXPECT_TRUE(scene.demolisher->IsStackFull);
    EXPECT_EQ(fullEvents, 2);
}

TEST_F(MagneticFieldTest, TheFullFlagAloneKeepsReadyLootOnTheGround) {
    scene.BuildCargo(5);
    scene.cargo->SetEnabled(false);  // nothing else writes the flag here
    game::SomeItem& loot = scene.DropLoot({0.0f, 0.0f, 3.0f});
    scene.demolisher->IsStackFull = true;
    // The loot is ready after 50 of these steps and the stack is empty, so for the last 30 the
    // flag alone holds it back.
    scene.Steps(80);
    EXPECT_TRUE(loot.sceneObject().activeSelf());
    EXPECT_EQ(scene.stacks[0]->Count(), 0);
    scene.demolisher->IsStackFull = false;
    // One step is enough, as the loot has long been ready.
    scene.Steps(1);
    EXPECT_FALSE(loot.sceneObject().activeSelf());
}

TEST_F(MagneticFieldTest, UnloadsAtMostOneItemPerIntervalWhileTouchingTheFactory) {
    scene.BuildCargo(10);
    Load(5);
    scene.AddFactory({0.0f, 0.0f, -20.0f});
    // Another trigger volume at the factory (the base zone): more contacts, same pace.
    engine::SceneObject& baseZone = scene.world.CreateObject("BaseZone");
    baseZone.transform().SetPosition({0.0f, 0.0f, -20.0f});
    auto& zone = baseZone.AddComponent<engine::BoxCollider>();
    zone.SetIsTrigger(true);
    zone.SetSize(Vec3(6.0f));
    scene.field->OnInFactoryZoneEvent.Subscribe([&] { ++zoneEntries; });
    // Starts the cash from zero so that the sum at the end comes from these items alone.
    scene.gameManager->SetCashAmount(0);
    scene.Steps(5);
    EXPECT_EQ(scene.unloads.size(), 0u);

    const double entered = scene.world.clock().fixedTime;
    DriveTo({0.0f, 0.0f, -20.0f});
    // Five items need 0.04 + 4 x 0.06 = 0.28 s, well within these 0.8 s.
    scene.Steps(40);
    EXPECT_EQ(zoneEntries, 1) << "only the factory's collider announces the zone";
    ASSERT_EQ(scene.unloads.size(), 5u);
    EXPECT_EQ(scene.stacks[0]->Count(), 0);
    // The first leaves at the first staying contact (the step after the one that began it),
    // then one every third 0.02 s step.
    EXPECT_NEAR(scene.unloads[0] - entered, 0.04, 1e-4);
    for (size_t i = 1; i < scene.unloads.size(); ++i)
        EXPECT_NEAR(scene.unloads[i] - scene.unloads[i - 1], 0.06, 1e-4) << i;
    scene.Steps(200);
    // Five items at 5 each, the MoneyPerOneStone that BuildCargo sets. The steps before this let
    // the last flights arrive.
    EXPECT_EQ(scene.gameManager->CashAmount(), 25) << "the factory pays each on arrival";
}

// A delivered item is reused by the next pick-up: trip after trip to the factory clones
// nothing and the scene does not grow.
TEST_F(MagneticFieldTest, DeliveredItemsGoBackToTheStackItemPoolOnceTheyHaveDisappeared) {
    scene.BuildCargo(10);
    scene.AddFactory({0.0f, 0.0f, -20.0f});
    const int objectsBefore = scene.world.objectCount();
    for (int trip = 0; trip < 3; ++trip) {
        SCOPED_TRACE(trip);
        DriveTo({0.0f, 0.0f, 0.0f});
        Load(10);  // a full cargo
        EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill - 10);
        DriveTo({0.0f, 0.0f, -20.0f});
        scene.Steps(400);
        ASSERT_EQ(scene.stacks[0]->Count(), 0);
        EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill);
        EXPECT_EQ(scene.world.objectCount(), objectsBefore);
    }
    EXPECT_EQ(scene.gameManager->CashAmount(), 3 * 10 * 5);
    game::ItemBase* reused = scene.itemPool->ObjectPool()->Get();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->transform().parent(), nullptr) << "out from under the factory's intake";
    EXPECT_EQ(reused->transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(reused->ItemAnim()->reachedAnim, game::Anim::Bounce);
    EXPECT_TRUE(reused->VisualEnabled());
}

TEST_F(MagneticFieldTest, EmptyCargoInTheZoneUnloadsWhatArrivesAndTheTimerOutlastsAVisit) {
    scene.BuildCargo(10);
    scene.AddFactory({0.0f, 0.0f, -20.0f});
    scene.field->OnInFactoryZoneEvent.Subscribe([&] { ++zoneEntries; });
    DriveTo({0.0f, 0.0f, -20.0f});
    scene.Steps(10);
    EXPECT_EQ(zoneEntries, 1);
    EXPECT_TRUE(scene.unloads.empty());

    // Loot collected while inside leaves for the factory as soon as it is on the cargo.
    scene.DropLoot({0.0f, 0.0f, -17.0f});
    // The loot lies 3 ahead of the vehicle. It is ready after 50 steps, and one more lets it leave
    // the stack.
    scene.Steps(51);
    ASSERT_EQ(scene.unloads.size(), 1u);
    EXPECT_EQ(scene.stacks[0]->Count(), 0);

    // Leave at once: the timer waits outside, untouched, for the next visit.
    DriveTo({0.0f, 0.0f, 0.0f});
    scene.Steps(20);
    const float left = scene.field->UnloadTimer();
    EXPECT_GT(left, 0.0f);
    scene.Steps(20);
    // Compared exactly: the timer must not be counted down at all away from the factory.
    EXPECT_EQ(scene.field->UnloadTimer(), left);
    // Loaded while away, so an item is waiting when the leftover time runs out in the zone.
    Load(1);
    DriveTo({0.0f, 0.0f, -20.0f});
    scene.Steps(1);
    EXPECT_EQ(zoneEntries, 2) << "every new contact announces the zone";
    scene.Steps(10);
    EXPECT_EQ(scene.unloads.size(), 2u);
}

TEST_F(MagneticFieldTest, NothingLeavesTheCargoForAFactoryThatCannotTakeIt) {
    scene.BuildCargo(10);
    Load(3);
    // A factory collider without a receiver, and one whose receiver refuses every item.
    scene.AddFactory({0.0f, 0.0f, -20.0f}, false);
    // Made without a factory so that the refusing receiver is the only one on the object.
    engine::SceneObject& picky = scene.AddFactory({0.0f, 0.0f, 20.0f}, false);
    auto& refusing = picky.AddComponent<RefusingReceiver>();

    DriveTo({0.0f, 0.0f, -20.0f});
    scene.Steps(20);
    EXPECT_EQ(scene.stacks[0]->Count(), 3);
    DriveTo({0.0f, 0.0f, 20.0f});
    scene.Steps(20);
    // Proves the contact led to real attempts; otherwise a full stack of three would show nothing.
    EXPECT_GT(refusing.offers, 0);
    scene.Steps(100);
    EXPECT_EQ(scene.stacks[0]->Count(), 3) << "a refused item goes back onto the cargo";
    for (const auto& item : scene.stacks[0]->StackItems())
        EXPECT_TRUE(item->sceneObject().activeInHierarchy());
}

TEST_F(MagneticFieldTest, LootRefusedByTheCargoStaysOnTheGroundAndItsStackItemGoesBack) {
    scene.BuildCargo(10);
    auto& refusing = scene.world.CreateObject("Picky").AddComponent<RefusingReceiver>();
    // Replaces the first stack, which BuildCargo had set as the field's receiver.
    game::test::SetField(*scene.field, "_receiver.value", &refusing.sceneObject());
    game::SomeItem& loot = scene.DropLoot({0.0f, 0.0f, 3.0f});
    // The loot is ready after 50 steps, which leaves about ten sweeps to offer it again.
    scene.Steps(60);
    EXPECT_GT(refusing.offers, 1) << "offered again by later sweeps";
    EXPECT_TRUE(loot.sceneObject().activeSelf());
    // Each refused offer had taken a stack item from the pool, so a full pool means that all of
    // them were returned.
    EXPECT_EQ(scene.FreeStackItems(), ItemPool::PreFill);
}

}  // namespace
