#include <gtest/gtest.h>

#include "game/buildings/ItemPool.h"
#include "tests/game/LogCapture.h"
#include "tests/game/gameplay/stack/ItemTestSupport.h"

using namespace engine;
using namespace game;
using namespace item_test;

namespace {

TEST(ItemPoolTest, FillsTheStackItemPoolOnceAndRejectsASecondHolder) {
    ItemWorld items;
    World& world = items.world;
    SceneObject& holder = world.CreateObject("ItemPool");
    holder.SetActive(false);
    ItemPool& pool = holder.AddComponent<ItemPool>();
    ObjPtr<ItemBase> templ(items.itemTemplate);
    // The template is set as content sets it, before the holder wakes.
    struct SetTemplate : FieldVisitor {
        ObjPtr<ItemBase> value;
        void Bool(std::string_view, bool&) override {}
        void Int(std::string_view, int&) override {}
        void Float(std::string_view, float&) override {}
        void String(std::string_view, std::string&) override {}
        void Vector2(std::string_view, Vec2&) override {}
        void Vector3(std::string_view, Vec3&) override {}
        void Vector4(std::string_view, Vec4&) override {}
        void Rotation(std::string_view, Quat&) override {}
        void ColorValue(std::string_view, Color&) override {}
        void Enum(std::string_view, int&, std::span<const std::pair<const char*, int>>) override {}
        void ObjectRef(std::string_view, ObjPtr<SceneObject>&) override {}
        void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                          Component* (*)(const SceneObject&)) override {
            v.Reset(value.Get());
        }
        void AssetRefField(std::string_view, std::shared_ptr<Asset>&,
                           const std::type_info&) override {}
        void Button(std::string_view, ButtonBinding&) override {}
        void List(std::string_view, ListAccess&) override {}
        void BeginGroup(std::string_view) override {}
        void EndGroup() override {}
    } setter;
    setter.value = templ;
    pool.Fields(setter);
    holder.SetActive(true);

    ASSERT_EQ(ItemPool::Instance(), &pool);
    ASSERT_NE(pool.ObjectPool(), nullptr);
    EXPECT_EQ(pool.ObjectPool(), &ComponentPool<ItemBase>::Get(items.itemTemplate));
    EXPECT_EQ(pool.ObjectPool()->FreeCount(), 100);

    LogCapture log;
    SceneObject& second = world.CreateObject("ItemPool (2)");
    second.SetActive(false);
    ItemPool& duplicate = second.AddComponent<ItemPool>();
    duplicate.Fields(setter);
    second.SetActive(true);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "[warning] Trying to instantiate second instance of game::ItemPool"}));
    EXPECT_EQ(pool.ObjectPool()->FreeCount(), 100);

    // A stack item taken from it is a fresh, idle, active clone.
    ItemBase* item = pool.ObjectPool()->Get(Vec3(1, 0, 0), QuatIdentity());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->sceneObject().activeInHierarchy());
    EXPECT_FALSE(item->Moving());
    EXPECT_EQ(pool.ObjectPool()->FreeCount(), 99);
}

}  // namespace
