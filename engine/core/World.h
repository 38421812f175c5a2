#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

// An engine module ticked by the world's frame loop (physics, tweens, input, rendering, scene
// loading). Systems run in ascending order within each phase and are destroyed after every scene
// object, so components may reach them until their last disable call.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void FrameBegin() {}               // input
    virtual void PhysicsStep(float /*dt*/) {}  // after the physics-step calls and routines
    virtual void AfterUpdate(float /*dt*/) {}  // after the update routines, before late updates
    virtual void Render() {}
    virtual void EndOfFrame() {}  // after the deferred destroys (pending scene loads)
};

// Owns the scene objects, runs the lifecycle and the frame loop. One world is current at a time:
// the one stepping, else the latest made of those still alive (worlds may be destroyed in any
// order); the static helpers use it.
//
// One frame: input; physics steps while the accumulator holds a fixed step (physics-step calls,
// physics-step routines, systems' physics step: tweens, world step, contacts); frame updates;
// routines; systems' after-update (tweens); late updates; render; end-of-frame routines; deferred
// destroys; systems' end of frame (scene loads).
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Stops the process when no world exists: a caller that may run without one asks
    // CurrentOrNull.
    static World& Current();
    static World* CurrentOrNull();

    SceneObject& CreateObject(std::string name = "SceneObject", Transform* parent = nullptr);
    // Clones an object tree with its components; the clone's local placement is the template's.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, const Vec3& position,
                             const Quat& rotation, Transform* parent = nullptr);
    // Deferred to the end of the frame; until then the target still exists.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    // Processes pending destroys at once. Only for the end of the frame (scene loads).
    void FlushDestroys() { ProcessDestroys(); }

    // One frame of realDt seconds of real time.
    void Step(float realDt);
    // Headless driving with a fixed frame time.
    void RunFrames(int frames, float frameTime = 1.0f / 60.0f);
    void RunSeconds(float seconds, float frameTime = 1.0f / 60.0f);

    Clock& clock() { return _clock; }
    const Clock& clock() const { return _clock; }

    template <class T, class... A>
    T& AddSystem(int order, A&&... args);
    template <class T>
    T* GetSystem() const;

    void SendApplicationPause(bool paused);
    // Sends the quit call to every live component, then raises ApplicationQuitting; a window
    // loop then stops.
    void SendApplicationQuit();
    // Process-wide: the application has begun to quit (for code that is no component).
    static Event<>& ApplicationQuitting();
    bool quitRequested() const { return _quitRequested; }
    // Asks the loop to stop after this frame (a Quit button); the loop then sends the quit call.
    void RequestQuit() { _quitRequested = true; }
    // Scene objects alive, active or not (play tests watch it stay bounded).
    int objectCount() const { return static_cast<int>(_objects.size()); }

    // Root transforms in order.
    const std::vector<Transform*>& roots() const { return _roots; }
    // First active object with this name, or a path "root/child/...".
    SceneObject* Find(std::string_view nameOrPath) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // Scene handle given to objects created from now on.
    void SetActiveSceneHandle(int handle) { _activeSceneHandle = handle; }
    int activeSceneHandle() const { return _activeSceneHandle; }

    // Grows whenever a component whose type answers trigger or collision calls joins an awake
    // object: physics then looks again at touching pairs it had no one to tell about.
    uint64_t contactListenersAdded() const { return _contactListenersAdded; }

    // While a batch is open, objects that become active wait; closing the last batch runs their
    // creation steps and enable calls sorted by execution order. Scene loads and Instantiate use
    // one so that a whole tree is built before any of it wakes.
    class ActivationBatch {
    public:
        explicit ActivationBatch(World& w) : _w(w) { ++_w._batchDepth; }
        ~ActivationBatch() {
            if (--_w._batchDepth == 0) _w.FlushActivations();
        }
        ActivationBatch(const ActivationBatch&) = delete;
        ActivationBatch& operator=(const ActivationBatch&) = delete;

    private:
        World& _w;
    };

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend void detail::SetWait(Routine::promise_type&, WaitKind, double);

    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner;
        RoutineId id;
        bool dead;
    };
    enum class Phase { Idle, Physics, Update, EndOfFrame };

    // Lifecycle plumbing.
    void RefreshActivation(SceneObject& object);
    void QueueActivation(SceneObject& subtreeRoot);
    void QueueActivation(Component& c);
    void FlushActivations();
    void RefreshLive(Component& c);
    void RunPendingStarts();
    void SortLiveList();
    template <class F>
    void ForEachLive(LifecycleCall list, F&& call);
    void ProcessDestroys();
    void TearDownObject(SceneObject& object);
    void TearDownComponent(Component& c);
    void FreeObject(SceneObject& object);
    SceneObject& NewObject(std::string name, Transform* parent, bool activeSelf);
    SceneObject& CloneTree(const SceneObject& src, Transform* parent, CloneMap& map,
                           std::vector<Component*>& clones);
    SceneObject& CloneRoot(const SceneObject& original, Transform* parent, const Vec3* position,
                           const Quat* rotation);

    RoutineId AddRoutine(Component& owner, Routine routine);
    void StopRoutines(const Component& owner);
    void StopRoutine(RoutineId id);
    void ResumeRoutines(Phase phase);
    bool WaitOver(const RoutineWait& w, Phase phase) const;
    void CompactRoutines();

    Clock _clock;
    Phase _phase = Phase::Idle;
    std::vector<std::unique_ptr<SceneObject>> _objects;
    std::vector<Transform*> _roots;
    std::vector<std::unique_ptr<WorldSystem>> _systems;
    std::vector<int> _systemOrder;

    // Live components by the recurring call their type answers, each sorted by (execution order,
    // sequence); newly live ones wait in _liveAdded, ones no longer live leave at the next sort.
    std::vector<Component*> _live[LifecycleCallCount];
    std::vector<Component*> _liveAdded;
    bool _liveRemoved = false;
    std::vector<ObjPtr<Component>> _pendingStarts;
    std::vector<ObjPtr<Component>> _startsRunning;
    std::vector<ObjPtr<Component>> _pendingActivations;
    std::deque<std::vector<ObjPtr<Component>>> _activationScratch;  // one per nesting level
    int _activationDepth = 0;
    int _batchDepth = 0;

    std::vector<ObjPtr<Object>> _destroyQueue;
    std::vector<ObjPtr<Object>> _destroyWork;
    std::vector<SceneObject*> _objectsToFree;
    std::vector<Component*> _componentsToFree;

    std::vector<RoutineEntry> _routines;
    RoutineId _nextRoutineId = 1;
    int _routineDepth = 0;
    bool _resuming = false;
    bool _routinesDirty = false;

    uint64_t _nextSequence = 1;
    uint64_t _contactListenersAdded = 0;
    int _activeSceneHandle = 0;
    bool _quitRequested = false;
    bool _shuttingDown = false;
};

template <class T, class... A>
T& World::AddSystem(int order, A&&... args) {
    auto sys = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *sys;
    size_t at = 0;
    while (at < _systemOrder.size() && _systemOrder[at] <= order)
        ++at;
    _systems.insert(_systems.begin() + at, std::move(sys));
    _systemOrder.insert(_systemOrder.begin() + at, order);
    return ref;
}

template <class T>
T* World::GetSystem() const {
    for (const auto& s : _systems)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (Transform* root : _roots)
        if (T* t = root->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    std::vector<T*> part;
    for (Transform* root : _roots) {
        root->sceneObject().GetComponentsInChildren(part, includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
}

// Static helpers on the current world.
inline SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, parent);
}
inline SceneObject& Instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, Transform* parent = nullptr) {
    return World::Current().Instantiate(original, position, rotation, parent);
}
inline void Destroy(SceneObject& o) {
    o.world().Destroy(o);
}
inline void Destroy(Component& c) {
    c.world().Destroy(c);
}

}  // namespace engine
