/*
 * SetRef, SetRefs and SetBool each fill one optional of a FieldSetter and hand it to Visit, which
 * runs the component's walk and reports a name that took no value. The filled optional decides
 * which kind of field can be written, so a matching name of another kind is left alone and counts
 * as not found.
 */
#pragma once

// Sets a component's declared fields by name, through the same Fields() walk that content
// loading uses, so tests can set the private scene values of a component.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Fields.h"

namespace testscene {

// Works on the bare field name and keeps going after a match, so fields that share a name and kind
// are all written.
class FieldSetter final : public engine::FieldVisitor {
public:
    explicit FieldSetter(std::string_view name) : _name(name) {}

    std::optional<bool> boolValue;
    std::optional<int> intValue;
    std::optional<float> floatValue;
    // An empty optional means "do not touch", while one that holds nullptr clears the reference.
    std::optional<engine::Object*> ref;
    std::optional<std::vector<engine::Object*>> refs;
    bool applied = false;

    void Bool(std::string_view n, bool& v) override { Apply(n, boolValue, v); }
    void Int(std::string_view n, int& v) override { Apply(n, intValue, v); }
    void Float(std::string_view n, float& v) override { Apply(n, floatValue, v); }
    void String(std::string_view, std::string&) override {}
    void Vector2(std::string_view, engine::Vec2&) override {}
    void Vector3(std::string_view, engine::Vec3&) override {}
    void Vector4(std::string_view, engine::Vec4&) override {}
    void Rotation(std::string_view, engine::Quat&) override {}
    void ColorValue(std::string_view, engine::Color&) override {}
    void Enum(std::string_view, int&, std::span<const std::pair<const char*, int>>) override {}
    void ObjectRef(std::string_view n, engine::ObjPtr<engine::SceneObject>& v) override {
        if (n != _name || !ref) return;
        // A target that is not a scene object casts to null, which leaves the reference empty.
        v.Reset(dynamic_cast<engine::SceneObject*>(*ref));
        applied = true;
    }
    void ComponentRef(std::string_view n, engine::ObjPtr<engine::Component>& v,
                      const std::type_info&,
                      engine::Component* (*)(const engine::SceneObject&)) override {
        if (n != _name || !ref) return;
        // Expects the component itself as target, not the scene object it sits on; the lookup
        // function passed in is not used.
        v.Reset(dynamic_cast<engine::Component*>(*ref));
        applied = true;
    }
    void AssetRefField(std::string_view, std::shared_ptr<engine::Asset>&,
                       const std::type_info&) override {}
    void Button(std::string_view, engine::ButtonBinding&) override {}
    void List(std::string_view n, engine::ListAccess& list) override {
        if (n != _name || !refs) return;
        list.resize(refs->size());
        for (size_t i = 0; i < refs->size(); ++i) {
            // Elements are visited one by one with a nameless setter that carries only the
            // reference for that index, so the list keeps the order of the targets.
            FieldSetter element("");
            element.ref = (*refs)[i];
            list.visitElement(element, i);
        }
        applied = true;
    }
    // Groups are ignored: a field inside one is addressed by its own name, without the group's.
    void BeginGroup(std::string_view) override {}
    void EndGroup() override {}

private:
    template <class T>
    void Apply(std::string_view n, const std::optional<T>& value, T& field) {
        if (n != _name || !value) return;
        field = *value;
        applied = true;
    }

    std::string _name;
};

template <class C>
void Visit(C& component, FieldSetter& setter, std::string_view name) {
    component.Fields(setter);
    // A non-fatal check, so the test goes on and may report further failures that follow from the
    // unset field.
    EXPECT_TRUE(setter.applied) << "no field " << name;
}

// A reference field (object or component) set to `target`.
template <class C>
void SetRef(C& component, std::string_view name, engine::Object* target) {
    FieldSetter setter(name);
    setter.ref = target;
    Visit(component, setter, name);
}
template <class C>
void SetRefs(C& component, std::string_view name, std::vector<engine::Object*> targets) {
    FieldSetter setter(name);
    // An empty vector still fills the optional, so it empties the list instead of leaving it
    // unchanged.
    setter.refs = std::move(targets);
    Visit(component, setter, name);
}
template <class C>
void SetBool(C& component, std::string_view name, bool value) {
    FieldSetter setter(name);
    setter.boolValue = value;
    Visit(component, setter, name);
}

}  // namespace testscene
