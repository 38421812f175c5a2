#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/collections/Ref.h"
#include "game/collections/SerializedDictionary.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/gameplay/stack/ItemStack.h"
#include "tests/LogCapture.h"
#include "tests/game/ContentWorld.h"

using namespace engine;
using namespace game;

namespace {

// Holds what content stores through the serialisation-aware containers.
struct TableHolder : Component {
    SerializedDictionary<std::string, int> table;
    Ref<IItemReceiver> receiver;
    void Fields(FieldVisitor& f) {
        f("table", table);
        f("receiver", receiver);
    }
};

struct ItemSceneFixture : ::testing::Test, game::test::ContentWorld {
    ItemSceneFixture() { ComponentRegistry::Instance().Register<TableHolder>("TableHolder"); }
};

TEST_F(ItemSceneFixture, TheItemPoolFillsOnceAndASecondHolderIsRejected) {
    LoadSceneFile(world, "scenes/items.json");
    ItemPool* pool = ItemPool::Instance();
    ASSERT_NE(pool, nullptr);
    ASSERT_NE(pool->ObjectPool(), nullptr);
    EXPECT_EQ(pool->ObjectPool()->FreeCount(), ItemPool::PreFill);
    EXPECT_EQ(pool->ObjectPool()->Template(),
              PrefabTemplate(world, "prefabs/stack_item.json").GetComponent<ItemBase>());

    LogCapture log;
    LoadSceneFile(world, "scenes/items.json");  // a second holder of the same kind
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "[warning] Trying to instantiate second instance of game::ItemPool"}));
    EXPECT_EQ(ItemPool::Instance(), pool);
    EXPECT_EQ(pool->ObjectPool()->FreeCount(), ItemPool::PreFill);

    // A stack item taken from it is an active, idle clone of the template.
    ItemBase* item = pool->ObjectPool()->Get(Vec3(1, 0, 0), QuatIdentity());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->sceneObject().activeInHierarchy());
    EXPECT_FALSE(item->Moving());
    EXPECT_EQ(item->transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(pool->ObjectPool()->FreeCount(), ItemPool::PreFill - 1);
}

TEST_F(ItemSceneFixture, ContentFillsDictionariesAndInterfaceReferences) {
    auto roots = LoadSceneFile(world, "scenes/items.json");
    auto* holder = world.Find("Holder")->GetComponent<TableHolder>();
    auto* cargo = world.Find("Cargo")->GetComponent<ItemStack>();
    using Pairs = std::vector<std::pair<const std::string, int>>;
    EXPECT_EQ(Pairs(holder->table.begin(), holder->table.end()),
              (Pairs{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_TRUE(holder->table.Keys().empty());
    EXPECT_TRUE(holder->table.Values().empty());
    EXPECT_EQ(holder->receiver.Value(), static_cast<IItemReceiver*>(cargo));

    // A clone writes and reads the entries again, and its references are its own.
    holder->table["d"] = 4;
    SceneObject& copy = world.Instantiate(holder->sceneObject());
    auto* copied = copy.GetComponent<TableHolder>();
    EXPECT_EQ(Pairs(copied->table.begin(), copied->table.end()),
              (Pairs{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
    EXPECT_TRUE(copied->table.Keys().empty());
    EXPECT_EQ(copied->receiver.Value(), static_cast<IItemReceiver*>(cargo));
}

TEST_F(ItemSceneFixture, ARepeatedDictionaryKeyStopsTheLoad) {
    try {
        LoadSceneFile(world, "scenes/items_repeated_key.json");
        FAIL() << "the load went through";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("mKeys: the key at index 2 occurs twice"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
