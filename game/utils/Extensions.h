#pragma once

// Small stateless helpers on components, scene objects, transforms and positions.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"

namespace game {

struct ComponentExtensions {
    // Every T on the component's object.
    template <class T>
    static void GetComponents(const engine::Component& component, std::vector<T*>& value) {
        component.sceneObject().GetComponents(value);
    }
    // Every T on the object and its descendants; inactive ones only when asked.
    template <class T>
    static void GetComponentsInChildren(const engine::Component& component, std::vector<T*>& value,
                                        bool includeInactive) {
        component.sceneObject().GetComponentsInChildren(value, includeInactive);
    }
    // The first T on the object or its active descendants, or nullptr.
    template <class T>
    static void GetComponentInChildren(const engine::Component& component, T*& value) {
        value = component.sceneObject().template GetComponentInChildren<T>(false);
    }

    // The first descendant named `name` (or reached by the path "a/b"), looking at each level's
    // direct children before going deeper below them; nullptr when there is none.
    static engine::Transform* FindInChildren(const engine::Component& component,
                                             const std::string& name) {
        return FindIn(component.transform(), name);
    }

    // Finds the descendant named `name`; true when it carries a T, which goes to `target`.
    template <class T>
    static bool TryGetComponentInChildren(const engine::Component& component,
                                          const std::string& name, T*& target) {
        engine::Transform* found = FindInChildren(component, name);
        target = found ? found->sceneObject().template GetComponent<T>() : nullptr;
        return target != nullptr;
    }

    // includeInactive false: the first T on the component's own object or its active ancestors.
    // includeInactive true: the first T on an ancestor, active or not, starting at the parent
    // (the component's own object is not looked at on this path).
    template <class T>
    static T* GetComponentInParent(const engine::Component& component, bool includeInactive) {
        if (!includeInactive)
            return component.sceneObject().template GetComponentInParent<T>(false);
        for (engine::Transform* t = component.transform().parent(); t; t = t->parent())
            if (T* found = t->sceneObject().template GetComponent<T>()) return found;
        return nullptr;
    }

private:
    static engine::Transform* FindIn(const engine::Transform& transform, const std::string& name);
};

struct SceneObjectExtensions {
    // The object's layer, then each child's whole subtree, depth first.
    static void SetLayerRecursively(engine::SceneObject& sceneObject, int layer);
    static void SetTagRecursively(engine::SceneObject& sceneObject, const std::string& tag);
};

// Nearest and farthest searches by squared distance. Ties keep the earlier target; empty
// entries are passed over.
struct Vector3Extensions {
    static engine::Transform* GetClosest(const engine::Vec3& point,
                                         std::span<engine::Transform* const> targets);
    static engine::Transform* GetFarthest(const engine::Vec3& point,
                                          std::span<engine::Transform* const> targets);
    // No targets: all three coordinates positive infinity.
    static engine::Vec3 GetClosest(const engine::Vec3& point,
                                   std::span<const engine::Vec3> targets);
    // No targets: the zero position.
    static engine::Vec3 GetFarthest(const engine::Vec3& point,
                                    std::span<const engine::Vec3> targets);
    static void GetClosest(const engine::Vec3& point, std::span<engine::Transform* const> targets,
                           engine::Transform*& closest) {
        closest = GetClosest(point, targets);
    }
    static void GetFarthest(const engine::Vec3& point, std::span<engine::Transform* const> targets,
                            engine::Transform*& closest) {
        closest = GetFarthest(point, targets);
    }

    static float SquaredDistance(const engine::Vec3& a, const engine::Vec3& b) {
        const engine::Vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
};

struct TransformExtensions {
    static engine::Transform* GetClosest(const engine::Transform& point,
                                         std::span<engine::Transform* const> targets) {
        return Vector3Extensions::GetClosest(point.position(), targets);
    }
    static void GetClosest(const engine::Transform& point,
                           std::span<engine::Transform* const> targets,
                           engine::Transform*& closest) {
        closest = GetClosest(point, targets);
    }
    static engine::Transform* GetFarthest(const engine::Transform& point,
                                          std::span<engine::Transform* const> targets) {
        return Vector3Extensions::GetFarthest(point.position(), targets);
    }
    static void GetFarthest(const engine::Transform& point,
                            std::span<engine::Transform* const> targets,
                            engine::Transform*& closest) {
        closest = GetFarthest(point, targets);
    }

    // The transforms of the hierarchy under and including `transform`.
    static int ChildCount(engine::Transform& transform);
    // Adds every transform of the hierarchy (the root included) under its name, or under the
    // hash of its name (engine::Animator::StringToHash). A name already present keeps its first
    // transform; the result is false when that happened.
    static bool GetNameValues(engine::Transform& transform,
                              std::unordered_map<std::string, engine::Transform*>& dictionary);
    static bool GetNameValues(engine::Transform& transform,
                              std::unordered_map<int32_t, engine::Transform*>& dictionary);

    // The stack the hierarchy walks share (so they do not allocate); the walks must not nest.
    static std::vector<engine::Transform*>& Buffer();

private:
    template <class Visit>
    static int Walk(engine::Transform& root, Visit&& visit);
};

// Editor-only bookkeeping: no effect while the game runs.
struct ObjectExtensions {
    static void Dirty(engine::Object&) {}
    static void Rename(engine::Object&, const std::string&) {}
};

}  // namespace game
