#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "engine/motion/Animator.h"
#include "game/GameTypes.h"
#include "game/configs/items/ItemConfigBase.h"
#include "game/gameplay/stack/ItemStack.h"
#include "game/gameplay/stack/item/ItemBase.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

// The game's own stack-item prefab, animations and item configs.
struct GameContent : ::testing::Test, game::test::ContentWorld {
    GameContent() : ContentWorld(RUBBLE_CONTENT_DIR) {}
};

TEST_F(GameContent, ItemConfigsLoadWithTheirVariants) {
    for (const char* path : {"configs/items/Blob.json", "configs/items/Stone.json"}) {
        SCOPED_TRACE(path);
        auto config = AssetLibrary::Instance().Load<ItemConfigBase>(path);
        // These two are ASSERTs because the loop below needs a config, and with no variants it
        // would pass without checking a thing.
        ASSERT_NE(config, nullptr);
        ASSERT_FALSE(config->Visuals().empty());
        for (const Visual& v : config->Visuals()) {
            EXPECT_NE(v.sharedMesh, nullptr);
            EXPECT_FLOAT_EQ(v.meshSize.y, 0.5f);
        }
    }
}

TEST_F(GameContent, TheStackItemFliesBouncesAndDisappearsThroughItsClips) {
    auto blob = AssetLibrary::Instance().Load<ItemConfigBase>("configs/items/Blob.json");
    SceneObject& cargoObject = world.CreateObject("Cargo");
    ItemStack& cargo = cargoObject.AddComponent<ItemStack>();
    cargo.SetContainer(&cargoObject.transform());
    cargo.SetCapacity(3);
    SceneObject& factoryObject = world.CreateObject("Factory");
    factoryObject.transform().SetPosition({6, 0, 0});
    ItemStack& factory = factoryObject.AddComponent<ItemStack>();
    factory.SetContainer(&factoryObject.transform());
    factory.SetUnlimitedCapacity(true);

    SceneObject& object = InstantiatePrefab(world, "prefabs/StackItem.json");
    // About 3.6 units from the cargo, far enough for a real flight instead of a placement on the
    // spot.
    object.transform().SetPosition({-3, 0, 2});
    ItemBase* item = object.GetComponent<ItemBase>();
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->Moving());
    item->Load(blob);
    EXPECT_FLOAT_EQ(item->Height(), 0.5f);
    ASSERT_TRUE(cargo.AddItem(item, false));
    EXPECT_TRUE(item->Moving());
    world.RunSeconds(1.0f);
    EXPECT_FALSE(item->Moving());
    EXPECT_EQ(item->transform().parent(), &cargoObject.transform());
    // One gap of 0.05 plus the item's height of 0.5.
    EXPECT_NEAR(cargo.CurrentHeight().y, 0.55f, 1e-5);

    ItemBase* popped = nullptr;
    ASSERT_TRUE(cargo.TryPopItem(blob, popped));
    // Set between the pop and the next add, so it applies to the landing at the factory and not to
    // the one on the cargo.
    popped->ItemAnim()->reachedAnim = Anim::Disappear;
    factory.AddItem(popped, false);
    world.RunSeconds(1.5f);  // flight, then the disappear clip to its end event
    // The object is switched off, not destroyed, so its parent, scale and reset animation can
    // still be read.
    EXPECT_FALSE(object.activeSelf());
    EXPECT_EQ(object.transform().parent(), &factoryObject.transform());
    EXPECT_EQ(object.transform().localScale(), Vec3(1.0f));
    EXPECT_EQ(popped->ItemAnim()->reachedAnim, Anim::Bounce);
}

}  // namespace
