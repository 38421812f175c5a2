#pragma once

// The per-process registry of content types: every component and data asset that content files
// may name, with its factory, its fields and the operations a button or an animation event may
// call. Each engine module and the game register their types once at start-up
// (RegisterEngineTypes, game::RegisterGameTypes).

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

// A bindable public operation of a component type.
struct OperationInfo {
    std::string name;
    ButtonBinding::ArgKind argKind = ButtonBinding::ArgKind::None;
    // Calls the operation; the component is of the registered type and the argument kind matches.
    std::function<void(Component&, const ButtonBinding*)> call;
};

struct ComponentTypeEntry {
    std::string name;
    const std::type_info* type = nullptr;
    // Adds a new component of this type; nullptr for types that cannot be made from content.
    Component* (*add)(SceneObject&) = nullptr;
    // The first component of this type (or derived from it) on an object.
    Component* (*find)(const SceneObject&) = nullptr;
    // True when the component is of this type or derived from it.
    bool (*is)(const Component&) = nullptr;
    // Visits the type's declared fields; nullptr when it declares none.
    void (*fields)(Component&, FieldVisitor&) = nullptr;
    std::vector<OperationInfo> operations;
    // The engine's own record of the type, which registration names and gives its remap hook.
    ComponentTypeInfo* info = nullptr;

    const OperationInfo* FindOperation(std::string_view op) const;
};

struct AssetTypeEntry {
    std::string name;
    const std::type_info* type = nullptr;
    std::shared_ptr<Asset> (*make)() = nullptr;
    void (*fields)(Asset&, FieldVisitor&) = nullptr;
};

namespace detail {
// Points the references of a cloned component that target the cloned tree at the clones.
void RemapReferences(Component& c, void (*fields)(Component&, FieldVisitor&), const CloneMap& map);

template <class T>
void VisitComponentFields(Component& c, FieldVisitor& f) {
    static_cast<T&>(c).Fields(f);
}
template <class T>
void VisitAssetFields(Asset& a, FieldVisitor& f) {
    static_cast<T&>(a).Fields(f);
}
}  // namespace detail

template <class T>
class TypeRegistration {
public:
    explicit TypeRegistration(ComponentTypeEntry& entry) : _entry(&entry) {}

    // Bindable public operations (buttons, animation events). A later registration of the same
    // name replaces the earlier one.
    TypeRegistration& Operation(std::string name, void (T::*method)()) {
        return Add(
            std::move(name), ButtonBinding::ArgKind::None,
            [method](Component& c, const ButtonBinding*) { (static_cast<T&>(c).*method)(); });
    }
    TypeRegistration& Operation(std::string name, void (T::*method)(bool)) {
        return Add(std::move(name), ButtonBinding::ArgKind::Bool,
                   [method](Component& c, const ButtonBinding* a) {
                       (static_cast<T&>(c).*method)(a->boolArg);
                   });
    }
    TypeRegistration& Operation(std::string name, void (T::*method)(int)) {
        return Add(std::move(name), ButtonBinding::ArgKind::Int,
                   [method](Component& c, const ButtonBinding* a) {
                       (static_cast<T&>(c).*method)(a->intArg);
                   });
    }
    TypeRegistration& Operation(std::string name, void (T::*method)(float)) {
        return Add(std::move(name), ButtonBinding::ArgKind::Float,
                   [method](Component& c, const ButtonBinding* a) {
                       (static_cast<T&>(c).*method)(a->floatArg);
                   });
    }
    TypeRegistration& Operation(std::string name, void (T::*method)(const std::string&)) {
        return Add(std::move(name), ButtonBinding::ArgKind::String,
                   [method](Component& c, const ButtonBinding* a) {
                       (static_cast<T&>(c).*method)(a->stringArg);
                   });
    }

    const ComponentTypeEntry& entry() const { return *_entry; }

private:
    TypeRegistration& Add(std::string name, ButtonBinding::ArgKind kind,
                          std::function<void(Component&, const ButtonBinding*)> call) {
        for (auto& op : _entry->operations) {
            if (op.name == name) {
                op.argKind = kind;
                op.call = std::move(call);
                return *this;
            }
        }
        _entry->operations.push_back({std::move(name), kind, std::move(call)});
        return *this;
    }

    ComponentTypeEntry* _entry;
};

class ComponentRegistry {
public:
    static ComponentRegistry& Instance();

    // Registers a component type under its content name: factory, fields (T::Fields if it has
    // one), the clone remap hook (TypeInfoOf<T>().remap) and TypeInfoOf<T>().name = name.
    // Registering the same type again under the same name is harmless; a name taken by another
    // type, or a second name for one type, is a programming error (std::logic_error).
    template <class T>
    TypeRegistration<T> Register(std::string name);

    // Registers a data asset type (derived from engine::Asset, with Fields).
    template <class T>
    void RegisterAsset(std::string name);

    const ComponentTypeEntry* FindComponentType(std::string_view name) const;
    const ComponentTypeEntry* FindComponentType(const std::type_info& type) const;
    const AssetTypeEntry* FindAssetType(std::string_view name) const;
    const AssetTypeEntry* FindAssetType(const std::type_info& type) const;
    // The registered type of a component: its exact type's entry, else the registered base it
    // derives from that was registered last (the most specific in registration order).
    const ComponentTypeEntry* EntryOf(const Component& c) const;

    // A bindable operation of a component: declared on its exact type, else on the registered
    // base registered last that declares it.
    const OperationInfo* FindOperation(const Component& c, std::string_view operation) const;

    const std::deque<ComponentTypeEntry>& componentTypes() const { return _components; }
    const std::deque<AssetTypeEntry>& assetTypes() const { return _assets; }

private:
    ComponentTypeEntry& AddComponentType(std::string name, const std::type_info& type);
    AssetTypeEntry& AddAssetType(std::string name, const std::type_info& type);

    std::deque<ComponentTypeEntry> _components;  // deque: entries never move
    std::deque<AssetTypeEntry> _assets;
    std::unordered_map<std::string, ComponentTypeEntry*> _componentsByName;
    std::unordered_map<std::type_index, ComponentTypeEntry*> _componentsByType;
    std::unordered_map<std::string, AssetTypeEntry*> _assetsByName;
    std::unordered_map<std::type_index, AssetTypeEntry*> _assetsByType;
};

// Calls a registered operation on a component (false when unknown or the argument kind differs).
bool InvokeOperation(Component& target, std::string_view operation, const ButtonBinding* args);
// Calls what a button binding names: the registered component type on the target object and
// its operation with the binding's argument. False when any part of it is missing.
bool InvokeBinding(const ButtonBinding& binding);

template <class T>
TypeRegistration<T> ComponentRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    ComponentTypeEntry& e = AddComponentType(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        e.add = [](SceneObject& o) -> Component* { return &o.AddComponent<T>(); };
    }
    e.find = [](const SceneObject& o) -> Component* { return o.GetComponent<T>(); };
    e.is = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    ComponentTypeInfo& info = TypeInfoOf<T>();
    e.info = &info;
    info.name = std::move(name);
    if constexpr (detail::HasFields<T>) {
        e.fields = &detail::VisitComponentFields<T>;
        info.remap = [](Component& c, const CloneMap& map) {
            detail::RemapReferences(c, &detail::VisitComponentFields<T>, map);
        };
    }
    return TypeRegistration<T>(e);
}

template <class T>
void ComponentRegistry::RegisterAsset(std::string name) {
    static_assert(std::is_base_of_v<Asset, T>, "data assets derive from engine::Asset");
    static_assert(detail::HasFields<T>, "data assets declare their fields");
    AssetTypeEntry& e = AddAssetType(std::move(name), typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        e.make = []() -> std::shared_ptr<Asset> { return std::make_shared<T>(); };
    }
    e.fields = &detail::VisitAssetFields<T>;
}

}  // namespace engine
