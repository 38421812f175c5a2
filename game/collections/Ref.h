#pragma once

#include <type_traits>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace game {

// A scene-stored reference to an engine object that implements the interface T. Content can
// only name objects and components; the reference keeps the object and offers it typed as T
// once it has been read (loaded or remapped by a clone).
template <class T>
class Ref {
public:
    Ref() = default;
    // From an engine object or a T: stores the object (a T that is no component stores nothing);
    // Value stays empty until the reference is next read.
    template <class U>
    Ref(U* object) {  // NOLINT: converts implicitly, like the reference it stands for
        if constexpr (std::is_convertible_v<U*, engine::Object*>)
            value.Reset(object);
        else
            value.Reset(dynamic_cast<engine::Component*>(object));
    }

    // The referenced object as T, or nullptr (also once the object is destroyed).
    T* Value() const { return _valueOwner ? _value : nullptr; }
    operator T*() const { return Value(); }  // NOLINT: reads as the interface
    T* operator->() const { return Value(); }

    // A scene object: its first component that implements T (none: nothing changes). Another
    // object: stored when it implements T. Value follows at the next read.
    void SetValue(engine::Object* object) {
        if (auto* sceneObject = dynamic_cast<engine::SceneObject*>(object)) {
            if (engine::Component* found = FindImplementation(*sceneObject)) value.Reset(found);
            return;
        }
        if (object && dynamic_cast<T*>(object)) value.Reset(object);
    }

    engine::Object* StoredObject() const { return value.Get(); }

    void Fields(engine::FieldVisitor& f) {
        // Read and remapped as the scene object it sits on, so content may name any object: one
        // that carries nothing implementing T reads as a reference whose Value is empty.
        engine::Object* stored = value.Get();
        auto* component = dynamic_cast<engine::Component*>(stored);
        engine::SceneObject* owner =
            component ? &component->sceneObject() : dynamic_cast<engine::SceneObject*>(stored);
        engine::ObjPtr<engine::SceneObject> object(owner);
        f.ObjectRef("value", object);
        if (engine::SceneObject* now = object.Get(); now != owner) {
            value.Reset(now ? Resolve(*now, component) : nullptr);
        }
        OnAfterDeserialize();
    }

    // After the reference has been read: Value is the stored object if it implements T.
    void OnAfterDeserialize() {
        engine::Object* object = value.Get();
        _value = object ? dynamic_cast<T*>(object) : nullptr;
        _valueOwner.Reset(_value ? object : nullptr);
    }
    void OnBeforeSerialize() {}

private:
    // What a reference to `object` stores: the component at the place `was` had on its own
    // object (a clone's counterpart), else the first component implementing T, else the object.
    static engine::Object* Resolve(engine::SceneObject& object, const engine::Component* was) {
        if (was) {
            const engine::SceneObject& source = was->sceneObject();
            for (int i = 0; i < source.componentCount() && i < object.componentCount(); ++i) {
                if (&source.GetComponentAt(i) != was) continue;
                engine::Component& candidate = object.GetComponentAt(i);
                if (&candidate.typeInfo() == &was->typeInfo() && dynamic_cast<T*>(&candidate))
                    return &candidate;
                break;
            }
        }
        if (engine::Component* found = FindImplementation(object)) return found;
        return &object;
    }

    static engine::Component* FindImplementation(const engine::SceneObject& object) {
        for (int i = 0; i < object.componentCount(); ++i)
            if (dynamic_cast<T*>(&object.GetComponentAt(i))) return &object.GetComponentAt(i);
        return nullptr;
    }

    engine::ObjPtr<engine::Object> value;
    T* _value = nullptr;  // Value, valid while _valueOwner lives
    engine::ObjPtr<engine::Object> _valueOwner;
};

}  // namespace game
