#include "engine/data/ComponentRegistry.h"

#include <stdexcept>

#include "engine/core/ProcessState.h"

namespace engine {
namespace {

// Walks a cloned component's fields and points every reference that targets the cloned tree at
// its clone; references outside the tree stay as they are.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const CloneMap& map) : _map(map) {}

    void ObjectRef(std::string_view, ObjPtr<SceneObject>& v) override { Remap(v); }
    void ComponentRef(std::string_view, ObjPtr<Component>& v, const std::type_info&,
                      Component* (*)(const SceneObject&)) override {
        Remap(v);
    }
    void Button(std::string_view, ButtonBinding& v) override { Remap(v.target); }
    void List(std::string_view, ListAccess& list) override {
        size_t n = list.size();
        for (size_t i = 0; i < n; ++i)
            list.visitElement(*this, i);
    }

private:
    // An empty reference is skipped, and a target absent from the map keeps its old value. If a
    // door refers to its own handle and to a lamp outside the tree, only the handle reference
    // changes.
    template <class T>
    void Remap(ObjPtr<T>& v) {
        if (T* target = v.Get())
            if (Object* clone = _map.Find(target)) v.Reset(dynamic_cast<T*>(clone));
    }

    const CloneMap& _map;
};

}  // namespace

// The function passed as fields casts the component statically to its own type, so it must belong
// to this component's type or to a base of it.
void detail::RemapReferences(Component& c, void (*fields)(Component&, FieldVisitor&),
                             const CloneMap& map) {
    RemapVisitor v(map);
    fields(c, v);
}

// The result points into a vector that grows as operations are added, so it should not be kept
// across further registration.
const OperationInfo* ComponentTypeEntry::FindOperation(std::string_view op) const {
    for (const auto& o : operations)
        if (o.name == op) return &o;
    return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry* const registry = [] {
        static ComponentRegistry r;
        ProcessState::AddReset([] {
            // The type infos go back to what they know without registration.
            for (ComponentTypeEntry& e : r._components) {
                if (!e.info) continue;
                e.info->name = DemangledName(*e.type);
                e.info->remap = nullptr;
            }
            r = ComponentRegistry();
        });
        return &r;
    }();
    return *registry;
}

ComponentTypeEntry& ComponentRegistry::AddComponentType(std::string name,
                                                        const std::type_info& type) {
    auto byName = _componentsByName.find(name);
    auto byType = _componentsByType.find(std::type_index(type));
    // Finding both keys is not enough: with A as "a" and B as "b", registering A as "b" finds two
    // different entries and must throw below. Both checks come before any change, so a throw
    // leaves the registry as it was.
    if (byName != _componentsByName.end() && byType != _componentsByType.end() &&
        byName->second == byType->second)
        return *byName->second;
    if (byName != _componentsByName.end())
        throw std::logic_error("component type name '" + name + "' is already registered for " +
                               DemangledName(*byName->second->type));
    if (byType != _componentsByType.end())
        throw std::logic_error(DemangledName(type) + " is already registered as '" +
                               byType->second->name + "'");
    ComponentTypeEntry& e = _components.emplace_back();
    e.name = name;
    e.type = &type;
    // The entry took its copy of the name above, because this line moves the string away.
    _componentsByName.emplace(std::move(name), &e);
    _componentsByType.emplace(std::type_index(type), &e);
    return e;
}

// Follows the same rules as component types but uses separate maps, so an asset and a component
// may share a name.
AssetTypeEntry& ComponentRegistry::AddAssetType(std::string name, const std::type_info& type) {
    auto byName = _assetsByName.find(name);
    auto byType = _assetsByType.find(std::type_index(type));
    if (byName != _assetsByName.end() && byType != _assetsByType.end() &&
        byName->second == byType->second)
        return *byName->second;
    if (byName != _assetsByName.end())
        throw std::logic_error("asset type name '" + name + "' is already registered for " +
                               DemangledName(*byName->second->type));
    if (byType != _assetsByType.end())
        throw std::logic_error(DemangledName(type) + " is already registered as '" +
                               byType->second->name + "'");
    AssetTypeEntry& e = _assets.emplace_back();
    e.name = name;
    e.type = &type;
    _assetsByName.emplace(std::move(name), &e);
    _assetsByType.emplace(std::type_index(type), &e);
    return e;
}

const ComponentTypeEntry* ComponentRegistry::FindComponentType(std::string_view name) const {
    auto it = _componentsByName.find(std::string(name));
    return it == _componentsByName.end() ? nullptr : it->second;
}

const ComponentTypeEntry* ComponentRegistry::FindComponentType(const std::type_info& type) const {
    // Matches the exact type only; a derived type that was not registered itself gives nullptr
    // here.
    auto it = _componentsByType.find(std::type_index(type));
    return it == _componentsByType.end() ? nullptr : it->second;
}

const AssetTypeEntry* ComponentRegistry::FindAssetType(std::string_view name) const {
    auto it = _assetsByName.find(std::string(name));
    return it == _assetsByName.end() ? nullptr : it->second;
}

const AssetTypeEntry* ComponentRegistry::FindAssetType(const std::type_info& type) const {
    auto it = _assetsByType.find(std::type_index(type));
    return it == _assetsByType.end() ? nullptr : it->second;
}

const ComponentTypeEntry* ComponentRegistry::EntryOf(const Component& c) const {
    if (const ComponentTypeEntry* e = FindComponentType(typeid(c))) return e;
    // Newest first, so bases should be registered before the types derived from them. With Base
    // then Mid registered, an unregistered Leaf derived from Mid resolves to Mid; in the opposite
    // order it would resolve to Base.
    for (auto it = _components.rbegin(); it != _components.rend(); ++it)
        if (it->is(c)) return &*it;
    return nullptr;
}

const OperationInfo* ComponentRegistry::FindOperation(const Component& c,
                                                      std::string_view operation) const {
    if (const ComponentTypeEntry* e = FindComponentType(typeid(c)))
        if (const OperationInfo* op = e->FindOperation(operation)) return op;
    // Also reached when the exact type is registered but lacks the operation, which lets a derived
    // component answer to operations declared on its base.
    for (auto it = _components.rbegin(); it != _components.rend(); ++it) {
        if (it->type == &typeid(c) || !it->is(c)) continue;
        if (const OperationInfo* op = it->FindOperation(operation)) return op;
    }
    return nullptr;
}

bool InvokeOperation(Component& target, std::string_view operation, const ButtonBinding* args) {
    // Null args count as no argument. The kinds must then match exactly, with no conversion from
    // int to float, which also keeps wrappers that read an argument from being called with null.
    const ButtonBinding::ArgKind given = args ? args->argKind : ButtonBinding::ArgKind::None;
    const OperationInfo* op = ComponentRegistry::Instance().FindOperation(target, operation);
    if (!op || op->argKind != given) return false;
    op->call(target, args);
    return true;
}

bool InvokeBinding(const ButtonBinding& binding) {
    SceneObject* target = binding.target.Get();
    if (!target) return false;
    const ComponentTypeEntry* type =
        ComponentRegistry::Instance().FindComponentType(binding.componentType);
    if (!type) return false;
    // This may return a component derived from the named type. The operation is then looked up
    // from the component's actual type, so a derived type's own registration of that name wins
    // over the base's.
    Component* c = type->find(*target);
    if (!c) return false;
    return InvokeOperation(*c, binding.operation, &binding);
}

}  // namespace engine
