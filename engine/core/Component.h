#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;

namespace detail {
template <class T>
struct LifecycleOverrides;
}

// Base of everything attached to a scene object. The engine calls the lifecycle moments below;
// a type may declare `static constexpr int ExecutionOrder` (lower runs first) to order its
// creation steps, scene starts and updates against other types.
class Component : public Object {
public:
    static constexpr int ExecutionOrder = 0;

    Component() = default;
    // Clones copy the settings; identity, owner and lifecycle state are never copied.
    Component(const Component& other) : Object(other), _enabled(other._enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& sceneObject() const { return *_owner; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    std::string Describe() const override;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    // Whether the creation step has run.
    bool created() const { return _created; }
    bool started() const { return _started; }
    // Creation order among all components: breaks ties between equal execution orders.
    uint64_t sequence() const { return _sequence; }

    const ComponentTypeInfo& typeInfo() const { return *_type; }
    int executionOrder() const { return _type->executionOrder; }

    // Defined in SceneObject.h.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Starts a routine owned by this component; it runs at once up to its first wait. Refused
    // (returns 0) when the object is not active in the hierarchy.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    virtual void Create() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void PhysicsStep() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}

    // Components that never take part in the lifecycle (the transform) turn this off.
    bool _receivesLifecycle = true;

private:
    friend class World;
    friend class SceneObject;
    friend struct ComponentCalls;
    template <class T>
    friend struct detail::LifecycleOverrides;

    SceneObject* _owner = nullptr;
    const ComponentTypeInfo* _type = nullptr;
    uint64_t _sequence = 0;  // creation order: ties between equal execution orders
    bool _enabled = true;
    bool _created = false;
    bool _live = false;  // enabled calls delivered and not yet disabled
    bool _started = false;
    bool _startQueued = false;
    bool _inLiveList = false;
    bool _tornDown = false;  // destroy processed at the end of a frame
};

namespace detail {

// Which recurring calls T overrides. Naming a call through T finds Component's own unless T or
// a base in between declares it; an override this cannot name (private, hidden by an overload)
// counts as one, so the call is never lost.
template <class T>
struct LifecycleOverrides {
#define RUBBLE_OVERRIDES(fn, Sig)                          \
    []() constexpr {                                       \
        if constexpr (requires { &T::fn; })                \
            return !std::is_same_v<decltype(&T::fn), Sig>; \
        else                                               \
            return true;                                   \
    }                                                      \
    ()
    static constexpr unsigned Calls() {
        unsigned calls = 0;
        if (RUBBLE_OVERRIDES(PhysicsStep, void(Component::*)())) calls |= CallPhysicsStep;
        if (RUBBLE_OVERRIDES(Update, void(Component::*)())) calls |= CallUpdate;
        if (RUBBLE_OVERRIDES(LateUpdate, void(Component::*)())) calls |= CallLateUpdate;
        if (RUBBLE_OVERRIDES(OnApplicationPause, void(Component::*)(bool)))
            calls |= CallApplicationPause;
        if (RUBBLE_OVERRIDES(OnApplicationQuit, void(Component::*)())) calls |= CallApplicationQuit;
        return calls;
    }
    static constexpr bool HearsContacts() {
        return RUBBLE_OVERRIDES(OnTriggerEnter, void(Component::*)(Collider&)) ||
               RUBBLE_OVERRIDES(OnTriggerStay, void(Component::*)(Collider&)) ||
               RUBBLE_OVERRIDES(OnTriggerExit, void(Component::*)(Collider&)) ||
               RUBBLE_OVERRIDES(OnCollisionEnter, void(Component::*)(const Collision&)) ||
               RUBBLE_OVERRIDES(OnCollisionExit, void(Component::*)(const Collision&));
    }
#undef RUBBLE_OVERRIDES
};

}  // namespace detail

// Entry points for engine modules (physics, scene manager) that deliver lifecycle calls.
struct ComponentCalls {
    static void TriggerEnter(Component& c, Collider& o) { c.OnTriggerEnter(o); }
    static void TriggerStay(Component& c, Collider& o) { c.OnTriggerStay(o); }
    static void TriggerExit(Component& c, Collider& o) { c.OnTriggerExit(o); }
    static void CollisionEnter(Component& c, const Collision& o) { c.OnCollisionEnter(o); }
    static void CollisionExit(Component& c, const Collision& o) { c.OnCollisionExit(o); }
};

}  // namespace engine
