// Every registered component type, every declared field set away from its default: a clone
// carries the same settings.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "tests/game/ContentWorld.h"

using namespace engine;

namespace {

// Writes a value that differs from what each field holds; references point at objects outside
// the cloned tree, so a clone keeps them as they are.
class Changer final : public FieldVisitor {
public:
    Changer(World& world, const ComponentRegistry& registry)
        : _world(world), _registry(registry), _elsewhere(world.CreateObject("Elsewhere")) {
        _elsewhere.SetActive(false);
    }

    void Bool(std::string_view, bool& v) override { v = !v; }
    void Int(std::string_view, int& v) override { v += 7; }
    void Float(std::string_view, float& v) override { v += 1.5f; }
    void String(std::string_view, std::string& v) override { v += "~"; }
    void Vector2(std::string_view, Vec2& v) override { v += Vec2(1, 2); }
    void Vector3(std::string_view, Vec3& v) override { v += Vec3(1, 2, 3); }
    void Vector4(std::string_view, Vec4& v) override { v += Vec4(1, 2, 3, 4); }
    void Rotation(std::string_view, Quat& v) override {
        v = v * glm::angleAxis(0.5f, glm::normalize(Vec3(1, 2, 3)));
    }
    void ColorValue(std::string_view, Color& v) override {
        v = {v.r * 0.5f + 0.125f, v.g * 0.5f + 0.125f, v.b * 0.5f + 0.125f, v.a * 0.5f + 0.125f};
    }
    void Enum(std::string_view, int& v,
              std::span<const std::pair<const char*, int>> names) override {
        for (const auto& [name, value] : names) {
            if (value != v) {
                v = value;
                return;
            }
        }
    }
    void ObjectRef(std::string_view, ObjPtr<SceneObject>& v) override { v = &_elsewhere; }
    void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                      Component* (*find)(const SceneObject&)) override {
        v = Holder(find);
    }
    void AssetRefField(std::string_view, std::shared_ptr<Asset>& v, const std::type_info& type,
                       bool (*isA)(const Asset&)) override {
        if (const AssetTypeEntry* e = _registry.FindAssetType(type); e && e->make) {
            v = e->make();
            return;
        }
        for (const AssetTypeEntry& e : _registry.assetTypes()) {
            if (!e.make) continue;
            std::shared_ptr<Asset> made = e.make();
            if (!isA || isA(*made)) {
                v = made;
                return;
            }
        }
    }
    void Button(std::string_view, ButtonBinding& v) override {
        v.target = &_elsewhere;
        v.componentType += "Type";
        v.operation += "Operation";
        v.argKind = ButtonBinding::ArgKind::Int;
        v.intArg += 3;
    }
    void List(std::string_view, ListAccess& list) override {
        const size_t n = list.size() + 2;
        list.resize(n);
        for (size_t i = 0; i < n; ++i)
            list.visitElement(*this, i);
    }

private:
    // A component that `find` accepts, on an object of its own outside the cloned tree.
    Component* Holder(Component* (*find)(const SceneObject&)) {
        SceneObject& probe = _world.CreateObject("Held");
        probe.SetActive(false);
        if (Component* c = find(probe)) return c;  // the transform
        for (const ComponentTypeEntry& e : _registry.componentTypes()) {
            if (!e.add) continue;
            SceneObject& o = _world.CreateObject("Held " + e.name);
            o.SetActive(false);
            e.add(o);
            if (Component* c = find(o)) return c;
        }
        return nullptr;
    }
    World& _world;
    const ComponentRegistry& _registry;
    SceneObject& _elsewhere;
};

// Each field's path and value as text.
class Describer final : public FieldVisitor {
public:
    std::map<std::string, std::string> fields;

    void Bool(std::string_view n, bool& v) override { Put(n, v); }
    void Int(std::string_view n, int& v) override { Put(n, v); }
    void Float(std::string_view n, float& v) override { Put(n, v); }
    void String(std::string_view n, std::string& v) override { Put(n, "'" + v + "'"); }
    void Vector2(std::string_view n, Vec2& v) override { Put(n, v.x, v.y); }
    void Vector3(std::string_view n, Vec3& v) override { Put(n, v.x, v.y, v.z); }
    void Vector4(std::string_view n, Vec4& v) override { Put(n, v.x, v.y, v.z, v.w); }
    void Rotation(std::string_view n, Quat& v) override { Put(n, v.x, v.y, v.z, v.w); }
    void ColorValue(std::string_view n, Color& v) override { Put(n, v.r, v.g, v.b, v.a); }
    void Enum(std::string_view n, int& v, std::span<const std::pair<const char*, int>>) override {
        Put(n, v);
    }
    void ObjectRef(std::string_view n, ObjPtr<SceneObject>& v) override { Put(n, v.Get()); }
    void ComponentRef(std::string_view n, ObjPtr<Component>& v, const std::type_info&,
                      Component* (*)(const SceneObject&)) override {
        Put(n, v.Get());
    }
    void AssetRefField(std::string_view n, std::shared_ptr<Asset>& v, const std::type_info&,
                       bool (*)(const Asset&)) override {
        Put(n, v.get());
    }
    void Button(std::string_view n, ButtonBinding& v) override {
        Put(n, v.target.Get(), v.componentType, v.operation, static_cast<int>(v.argKind), v.boolArg,
            v.intArg, v.floatArg, v.stringArg);
    }
    void List(std::string_view n, ListAccess& list) override {
        const size_t size = list.size();
        Put(n, size);
        const std::string outer = _path;
        for (size_t i = 0; i < size; ++i) {
            _path = outer + std::string(n) + "[" + std::to_string(i) + "]";
            list.visitElement(*this, i);
        }
        _path = outer;
    }
    void BeginGroup(std::string_view n) override {
        _groups.push_back(_path);
        _path += std::string(n) + ".";
    }
    void EndGroup() override {
        _path = _groups.back();
        _groups.pop_back();
    }

private:
    template <class... V>
    void Put(std::string_view n, const V&... values) {
        std::ostringstream text;
        ((text << values << ' '), ...);
        fields[_path + std::string(n)] = text.str();
    }
    std::string _path;
    std::vector<std::string> _groups;
};

std::map<std::string, std::string> Describe(const ComponentTypeEntry& type, Component& c) {
    Describer d;
    type.fields(c, d);
    return d.fields;
}

TEST(FieldRoundTripTest, AClonedComponentKeepsEveryDeclaredFieldOfEveryRegisteredType) {
    ComponentRegistry& registry = game::test::RegisterAllTypes();
    for (const ComponentTypeEntry& type : registry.componentTypes()) {
        if (!type.add || !type.fields) continue;
        SCOPED_TRACE(type.name);
        World world;
        // Inactive: no lifecycle call changes a field behind the test's back.
        SceneObject& original = world.CreateObject(type.name);
        original.SetActive(false);
        SceneObject& fresh = world.CreateObject("Defaults");
        fresh.SetActive(false);
        Component& defaults = *type.add(fresh);
        Component& c = *type.add(original);
        Changer changer(world, registry);
        type.fields(c, changer);

        const auto changed = Describe(type, c);
        const auto untouched = Describe(type, defaults);
        for (const auto& [field, value] : changed) {
            auto it = untouched.find(field);
            EXPECT_FALSE(it != untouched.end() && it->second == value)
                << field << " kept its default " << value;
        }
        SceneObject& clone = world.Instantiate(original);
        Component* copy = type.find(clone);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Describe(type, *copy), changed);
    }
}

}  // namespace
