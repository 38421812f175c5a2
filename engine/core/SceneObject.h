#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

enum class HideFlags : uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    // 52 is 4 + 16 + 32: DontSaveInEditor, DontSaveInBuild and DontUnloadUnusedAsset.
    DontSave = 52,
    // 61 is DontSave (52) plus HideInHierarchy (1) and NotEditable (8); HideInInspector (2) is not
    // part of it.
    HideAndDontSave = 61,
};

// A node of the scene: name, tag, physics layer, activation, a transform and components.
// Created and destroyed through the World; reached through ObjPtr handles.
class SceneObject final : public Object {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *_world; }
    Transform& transform() const { return *_transform; }

    const std::string& name() const { return _name; }
    std::string Describe() const override { return "scene object '" + _name + "'"; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; }
    // Layers are 0..31; other values are refused with a log error.
    void SetLayer(int layer);
    HideFlags hideFlags() const { return _hideFlags; }
    void SetHideFlags(HideFlags f) { _hideFlags = f; }

    bool activeSelf() const { return _activeSelf; }
    // True when this object and its ancestors are switched on and it is not being torn down;
    // World::RefreshActivation stores the result, so reading it costs no walk up the tree.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // Survives scene loads: marks this object's root, as only whole trees can survive.
    void MarkSurviveSceneLoads();
    bool surviveSceneLoads() const;
    // The scene that created this object (0 for objects made outside a scene load).
    int sceneHandle() const { return _sceneHandle; }

    template <class T, class... A>
    T& AddComponent(A&&... args);
    // Adds a copy of an existing component (as Instantiate does).
    template <class T>
    T& AddComponentCopy(const T& source);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // This object first, then its ancestors; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInParent(std::vector<T*>& out, bool includeInactive = false) const;
    // This object first, then its descendants depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }

    int componentCount() const { return static_cast<int>(_components.size()); }
    // The index is not checked and must lie in 0..componentCount() - 1; index 0 is the transform.
    Component& GetComponentAt(int index) const { return *_components[index]; }

private:
    friend class World;
    friend class Transform;
    SceneObject(World& world, std::string name);
    Component& AttachComponent(std::unique_ptr<Component> c, const ComponentTypeInfo& type);

    template <class T>
    T* FindInChildren(bool includeInactive) const;

    World* _world;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    HideFlags _hideFlags = HideFlags::None;
    bool _activeSelf = true;
    // Starts false although _activeSelf is true, so the first RefreshActivation sees a change and
    // queues the components.
    bool _activeInHierarchy = false;
    bool _surviveSceneLoads = false;
    // Set on a whole subtree at the start of its teardown; from then on it blocks activation and
    // reparenting.
    bool _destroying = false;
    int _sceneHandle = 0;
    // Index of this object in the World's object list, rewritten when a removal moves the object.
    size_t _worldSlot = 0;
    // Not owning: it points at the transform held by _components[0].
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T>
ComponentTypeInfo& TypeInfoOf() {
    static_assert(std::is_base_of_v<Component, T>);
    static ComponentTypeInfo info = [] {
        ComponentTypeInfo i;
        i.name = DemangledName(typeid(T));
        i.executionOrder = T::ExecutionOrder;
        i.type = &typeid(T);
        i.calls = detail::LifecycleOverrides<T>::Calls();
        i.hearsContacts = detail::LifecycleOverrides<T>::HearsContacts();
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            i.clone = [](const Component& src, SceneObject& dst) -> Component* {
                return &dst.AddComponentCopy<T>(static_cast<const T&>(src));
            };
        }
        return i;
    }();
    return info;
}

template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    static_assert(!std::is_same_v<T, Transform>, "every scene object already has a transform");
    return static_cast<T&>(
        AttachComponent(std::make_unique<T>(std::forward<A>(args)...), TypeInfoOf<T>()));
}

template <class T>
T& SceneObject::AddComponentCopy(const T& source) {
    return static_cast<T&>(AttachComponent(std::make_unique<T>(source), TypeInfoOf<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
    // Returns the first match in attachment order. T may be a base class, since dynamic_cast tests
    // the actual object.
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = _transform; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        // Skips instead of stopping: an inactive object can sit below active ancestors, which are
        // still candidates.
        if (!includeInactive && !o.activeInHierarchy()) continue;
        if (T* found = o.GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInParent(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    for (const Transform* t = _transform; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.activeInHierarchy()) continue;
        for (const auto& c : o._components)
            if (auto* found = dynamic_cast<T*>(c.get())) out.push_back(found);
    }
}

template <class T>
T* SceneObject::FindInChildren(bool includeInactive) const {
    // Activation passes down from the parent, so an inactive object means an inactive branch and
    // the search can leave it here.
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (Transform* child : _transform->_children)
        if (T* found = child->sceneObject().FindInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    // Cleared once here and not in the recursive helper, which appends to what earlier branches
    // have found.
    out.clear();
    // A local struct shares the access rights of this member function, so it can read the private
    // component and child lists.
    struct Walk {
        static void Run(const SceneObject& o, std::vector<T*>& out, bool includeInactive) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (const auto& c : o._components)
                if (auto* found = dynamic_cast<T*>(c.get())) out.push_back(found);
            for (Transform* child : o.transform()._children)
                Run(child->sceneObject(), out, includeInactive);
        }
    };
    Walk::Run(*this, out, includeInactive);
}

// The bodies of these Component templates need the complete SceneObject, so they stand after its
// definition.
template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _owner->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
