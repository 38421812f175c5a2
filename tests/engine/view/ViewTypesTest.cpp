#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/ComponentRegistry.h"

using namespace engine;

namespace {

// Collects the field names a type declares, descending into groups and list elements.
class NameVisitor : public FieldVisitor {
public:
    std::vector<std::string> names;
    void Bool(std::string_view n, bool&) override { Add(n); }
    void Int(std::string_view n, int&) override { Add(n); }
    void Float(std::string_view n, float&) override { Add(n); }
    void String(std::string_view n, std::string&) override { Add(n); }
    void Vector2(std::string_view n, Vec2&) override { Add(n); }
    void Vector3(std::string_view n, Vec3&) override { Add(n); }
    void Vector4(std::string_view n, Vec4&) override { Add(n); }
    void Rotation(std::string_view n, Quat&) override { Add(n); }
    void ColorValue(std::string_view n, Color&) override { Add(n); }
    void Enum(std::string_view n, int& v, std::span<const std::pair<const char*, int>> e) override {
        Add(n);
        bool known = false;
        for (const auto& [name, value] : e)
            known = known || value == v;
        EXPECT_TRUE(known) << n << " holds a value without a name";
    }
    void ObjectRef(std::string_view n, ObjPtr<SceneObject>&) override { Add(n); }
    void ComponentRef(std::string_view n, ObjPtr<Component>&, const std::type_info&,
                      Component* (*)(const SceneObject&)) override {
        Add(n);
    }
    void AssetRefField(std::string_view n, std::shared_ptr<Asset>&, const std::type_info&,
                       bool (*)(const Asset&)) override {
        Add(n);
    }
    void Button(std::string_view n, ButtonBinding&) override { Add(n); }
    void List(std::string_view n, ListAccess& list) override {
        Add(n);
        list.resize(1);  // one element of each list, to see its fields too
        list.visitElement(*this, 0);
    }
    void BeginGroup(std::string_view n) override { Add(n); }

private:
    void Add(std::string_view n) {
        // Unnamed entries are skipped, because an empty string would fail the test's check for a
        // leading underscore.
        if (!n.empty()) names.emplace_back(n);
    }
};

TEST(ViewTypesTest, EveryEngineViewTypeIsMadeFromContentWithItsFieldsAndClones) {
    RegisterEngineTypes();
    auto& registry = ComponentRegistry::Instance();
    World world;
    const char* components[] = {"MeshFilter",     "MeshRenderer", "Camera",   "VirtualCamera",
                                "CameraBrain",    "Canvas",       "Widget",   "Image",
                                "Text",           "Button",       "Joystick", "Animator",
                                "ParticleSystem", "LineRenderer"};
    for (const char* name : components) {
        // The entry and its functions are asserted before use, because calling through a null one
        // would crash the run instead of naming the type.
        const ComponentTypeEntry* type = registry.FindComponentType(name);
        ASSERT_NE(type, nullptr) << name;
        ASSERT_NE(type->add, nullptr) << name;
        ASSERT_NE(type->fields, nullptr) << name;
        SceneObject& o = world.CreateObject(name);
        Component* c = type->add(o);
        NameVisitor visitor;
        type->fields(*c, visitor);
        EXPECT_FALSE(visitor.names.empty()) << name;
        // Group names and the names inside list elements are held to the same underscore rule, as
        // they share the list.
        for (const std::string& field : visitor.names)
            EXPECT_EQ(field[0], '_') << name << "." << field;
        // The copy is made after the visit, and find must then locate the same component type on
        // the new object.
        SceneObject& clone = world.Instantiate(o);
        EXPECT_NE(type->find(clone), nullptr) << name;
    }
    for (const char* name : {"AnimationClip", "AnalyticsSettings"}) {
        const AssetTypeEntry* type = registry.FindAssetType(name);
        ASSERT_NE(type, nullptr) << name;
        NameVisitor visitor;
        // The asset is not kept. The visitor copies each name into a string, so the names can be
        // read after this statement.
        type->fields(*type->make(), visitor);
        EXPECT_FALSE(visitor.names.empty()) << name;
    }
    // Operations are looked up by these strings, as a ButtonBinding does, so renaming one breaks
    // the bindings that use it.
    EXPECT_NE(registry.FindComponentType("Button")->FindOperation("Press"), nullptr);
    EXPECT_NE(registry.FindComponentType("Joystick")->FindOperation("Reset"), nullptr);
    EXPECT_NE(registry.FindComponentType("ParticleSystem")->FindOperation("Play"), nullptr);
}

}  // namespace
