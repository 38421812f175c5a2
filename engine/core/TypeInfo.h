#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace engine {

class Object;
class Component;
class SceneObject;

// Old-to-new object map of one Instantiate, for remapping references into the cloned tree.
class CloneMap {
public:
    void Add(const Object* from, Object* to) { _map[from] = to; }
    // The clone of `from`, or nullptr when it is outside the cloned tree.
    Object* Find(const Object* from) const {
        auto it = _map.find(from);
        return it == _map.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const Object*, Object*> _map;
};

// What the engine knows about a component type. One per type, made on first use; the data
// layer's field registry fills in `remap` and may give a friendlier `name`.
struct ComponentTypeInfo {
    std::string name;
    int executionOrder = 0;
    const std::type_info* type = nullptr;
    // Adds a copy of src to dst (copy construction); nullptr when the type cannot be copied.
    Component* (*clone)(const Component& src, SceneObject& dst) = nullptr;
    // Points references inside a cloned tree at the clones.
    void (*remap)(Component& c, const CloneMap& map) = nullptr;
    // The recurring calls the type overrides (LifecycleCall bits): the world only keeps a live
    // component in the lists of the calls its type answers. All of them unless known otherwise.
    unsigned calls = ~0u;
    // Whether the type answers any trigger or collision call: contacts between colliders whose
    // objects hold none of these are not followed. True unless known otherwise.
    bool hearsContacts = true;
};

// The calls the world makes to live components again and again, one list each.
enum LifecycleCall : unsigned {
    CallPhysicsStep = 1u << 0,
    CallUpdate = 1u << 1,
    CallLateUpdate = 1u << 2,
    CallApplicationPause = 1u << 3,
    CallApplicationQuit = 1u << 4,
};
inline constexpr int LifecycleCallCount = 5;

std::string DemangledName(const std::type_info& t);

template <class T>
ComponentTypeInfo& TypeInfoOf();

}  // namespace engine
