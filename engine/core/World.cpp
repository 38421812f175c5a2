#include "engine/core/World.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {

// The worlds that are current, innermost last: every world while it exists, and a world again
// on top while it steps. Entries leave by identity, so worlds may go in any order.
struct CurrentWorlds {
    std::vector<World*> stack;
};

std::vector<World*>& Stack() {
    static CurrentWorlds worlds;
    return worlds.stack;
}

void Push(World* world) {
    Stack().push_back(world);
}

// Removes the innermost entry of the world.
void Pop(World* world) {
    auto& stack = Stack();
    auto it = std::find(stack.rbegin(), stack.rend(), world);
    RUBBLE_ASSERT(it != stack.rend(), "a world left the current stack twice");
    if (it != stack.rend()) stack.erase(std::next(it).base());
}

// A stepping world is the current one while it steps: its components read Time:: and
// Instantiate through World::Current().
class CurrentWhileStepping {
public:
    explicit CurrentWhileStepping(World* world) : _world(world) { Push(world); }
    ~CurrentWhileStepping() { Pop(_world); }
    CurrentWhileStepping(const CurrentWhileStepping&) = delete;
    CurrentWhileStepping& operator=(const CurrentWhileStepping&) = delete;

private:
    World* _world;
};

bool ByOrder(const Component* a, const Component* b) {
    if (a->executionOrder() != b->executionOrder())
        return a->executionOrder() < b->executionOrder();
    // The sequence number settles ties, so components of equal execution order run in creation
    // order although std::sort is not stable.
    return a->sequence() < b->sequence();
}

// A component on its way out (itself or an ancestor object destroyed this frame) never starts.
bool DestroyPending(const Component& c) {
    if (c.destroyPending()) return true;
    // Climbs the ancestors because Destroy flags just the object it was given, not its
    // descendants.
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->sceneObject().destroyPending()) return true;
    return false;
}

}  // namespace

World::World() {
    Push(this);
}

World::~World() {
    _shuttingDown = true;
    // Destroy calls may create objects of their own; a few passes settle it.
    for (int pass = 0; pass < 8 && !_roots.empty(); ++pass) {
        std::vector<Transform*> roots = _roots;
        for (Transform* r : roots)
            Destroy(r->sceneObject());
        ProcessDestroys();
    }
    for (auto& e : _routines)
        if (e.handle) e.handle.destroy();
    _routines.clear();
    _roots.clear();
    _objects.clear();
    while (!_systems.empty())
        _systems.pop_back();
    // Every entry of this world goes, wherever it stands: a world destroyed out of creation
    // order leaves the others current, never a freed one.
    auto& stack = Stack();
    std::erase(stack, this);
}

World& World::Current() {
    World* world = CurrentOrNull();
    if (!world) {
        // A use without any world would write through a null reference; stop here instead.
        std::fputs("World::Current() called while no world exists\n", stderr);
        std::abort();
    }
    return *world;
}
World* World::CurrentOrNull() {
    const auto& stack = Stack();
    return stack.empty() ? nullptr : stack.back();
}

// ---------------------------------------------------------------- objects

SceneObject& World::NewObject(std::string name, Transform* parent, bool activeSelf) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
    SceneObject& o = *owned;
    RUBBLE_ASSERT(!parent || parent->sceneObject()._world == this,
                  "an object made under a parent of another world");
    o._worldSlot = _objects.size();
    o._activeSelf = activeSelf;
    o._sceneHandle = _activeSceneHandle;
    _objects.push_back(std::move(owned));
    o._transform->_parent = parent;
    if (parent)
        parent->_children.push_back(o._transform);
    else
        _roots.push_back(o._transform);
    ActivationBatch batch(*this);
    RefreshActivation(o);
    return o;
}

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

SceneObject& World::CloneTree(const SceneObject& src, Transform* parent, CloneMap& map,
                              std::vector<Component*>& clones) {
    SceneObject& o = NewObject(src._name, parent, src._activeSelf);
    o._tag = src._tag;
    o._layer = src._layer;
    o._hideFlags = src._hideFlags;
    Transform& t = *o._transform;
    t._local = src._transform->_local;
    t._dirty = false;
    t.MarkDirty();
    map.Add(&src, &o);
    map.Add(src._transform, o._transform);
    for (size_t i = 1; i < src._components.size(); ++i) {
        const Component& c = *src._components[i];
        if (!c._type->clone) {
            Log::ProblemOnce("Instantiate: component {} of '{}' cannot be copied; skipped",
                             c._type->name, src._name);
            continue;
        }
        Component* copy = c._type->clone(c, o);
        map.Add(&c, copy);
        clones.push_back(copy);
    }
    for (Transform* child : src._transform->_children)
        CloneTree(child->sceneObject(), o._transform, map, clones);
    return o;
}

SceneObject& World::CloneRoot(const SceneObject& original, Transform* parent, const Vec3* position,
                              const Quat* rotation) {
    // This batch encloses the ones opened by NewObject and AttachComponent, and stays open until
    // the tree is complete, placed and remapped.
    ActivationBatch batch(*this);
    CloneMap map;
    std::vector<Component*> clones;
    SceneObject& root = CloneTree(original, parent, map, clones);
    root._name += "(Clone)";
    if (position) root._transform->SetPosition(*position);
    if (rotation) root._transform->SetRotation(*rotation);
    // Remapping waits for the whole tree, because a component may refer to an object that is
    // cloned after it.
    for (Component* c : clones)
        if (c->_type->remap) c->_type->remap(*c, map);
    return root;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    return CloneRoot(original, parent, nullptr, nullptr);
}

SceneObject& World::Instantiate(const SceneObject& original, const Vec3& position,
                                const Quat& rotation, Transform* parent) {
    return CloneRoot(original, parent, &position, &rotation);
}

void World::Destroy(SceneObject& object) {
    RUBBLE_ASSERT(object._world == this, "an object destroyed through a world it is not in");
    if (object._destroyPending) return;
    object._destroyPending = true;
    _destroyQueue.emplace_back(&object);
}

void World::Destroy(Component& component) {
    RUBBLE_ASSERT(component._owner && component._owner->_world == this,
                  "a component destroyed through a world it is not in");
    if (&component == component._owner->_transform) {
        Log::Problem("Destroy: the transform of '{}' cannot be removed; destroy the object instead",
                     component._owner->_name);
        return;
    }
    if (component._destroyPending) return;
    component._destroyPending = true;
    _destroyQueue.emplace_back(&component);
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = nameOrPath.substr(0, slash);
        for (Transform* r : _roots) {
            if (r->sceneObject().name() != first) continue;
            Transform* t = r->Find(nameOrPath.substr(slash + 1));
            // If the path fails or ends at an inactive object, the search goes on with the next
            // root of the same name.
            if (t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
        }
        return nullptr;
    }
    // Removal moves the last object into the freed slot, so with duplicate names the one found
    // need not be the oldest.
    for (const auto& o : _objects)
        if (o->_activeInHierarchy && o->_name == nameOrPath) return o.get();
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::RefreshActivation(SceneObject& o) {
    Transform* parent = o._transform->_parent;
    bool parentActive = parent ? parent->sceneObject()._activeInHierarchy : true;
    bool now = o._activeSelf && parentActive && !o._destroying;
    if (now == o._activeInHierarchy) return;
    o._activeInHierarchy = now;
    if (now) {
        // Switching on just queues the components, while switching off calls OnDisable right here
        // and ends their routines.
        for (auto& c : o._components)
            QueueActivation(*c);
    } else {
        // Indexed, because OnDisable may add components and so reallocate the list.
        for (size_t i = 0; i < o._components.size(); ++i) {
            Component& c = *o._components[i];
            RefreshLive(c);
            StopRoutines(c);
        }
    }
    for (size_t i = 0; i < o._transform->_children.size(); ++i)
        RefreshActivation(o._transform->_children[i]->sceneObject());
}

void World::QueueActivation(Component& c) {
    if (!c._receivesLifecycle) return;
    _pendingActivations.emplace_back(&c);
}

// Drains the activation queue: for each component still eligible it calls Create once and then
// lets RefreshLive call OnEnable. One component gets both calls before the next gets its first.
// The outer loop repeats because these calls can queue further components.
void World::FlushActivations() {
    while (!_pendingActivations.empty()) {
        if (_activationScratch.size() <= static_cast<size_t>(_activationDepth))
            _activationScratch.emplace_back();
        // Each nesting depth has its own list, so a flush begun inside Create or OnEnable does not
        // disturb the one being walked. The reference must stay valid while deeper levels append
        // lists.
        auto& work = _activationScratch[_activationDepth];
        work.swap(_pendingActivations);
        ++_activationDepth;
        std::sort(work.begin(), work.end(),
                  [](const ObjPtr<Component>& a, const ObjPtr<Component>& b) {
                      const Component* ca = a.Get();
                      const Component* cb = b.Get();
                      // Handles whose component is gone sort to the front, which keeps the
                      // ordering consistent for std::sort.
                      if (!ca || !cb) return ca == nullptr && cb != nullptr;
                      return ByOrder(ca, cb);
                  });
        for (size_t i = 0; i < work.size(); ++i) {
            Component* c = work[i].Get();
            if (!c || c->_tornDown) continue;
            SceneObject& o = *c->_owner;
            // Checked again here because an earlier callback in this pass may have switched the
            // object off or begun its teardown.
            if (!o._activeInHierarchy || o._destroying) continue;
            if (!c->_created) {
                // Set before the call, so a nested flush started by Create does not create the
                // component twice.
                c->_created = true;
                c->Create();
            }
            RefreshLive(*c);
        }
        work.clear();
        --_activationDepth;
    }
}

void World::RefreshLive(Component& c) {
    const SceneObject& o = *c._owner;
    bool should = c._created && c._enabled && c._receivesLifecycle && !c._tornDown &&
                  o._activeInHierarchy && !o._destroying;
    if (should && !c._live) {
        c._live = true;
        if (!c._inLiveList && c._type->calls != 0) {
            _liveAdded.push_back(&c);
            c._inLiveList = true;
        }
        if (!c._started && !c._startQueued) {
            c._startQueued = true;
            _pendingStarts.emplace_back(&c);
        }
        c.OnEnable();
    } else if (!should && c._live) {
        c._live = false;
        if (c._inLiveList) _liveRemoved = true;
        c.OnDisable();
    }
}

void World::RunPendingStarts() {
    // Repeats until the queue is empty, so components that Start itself brings to life are started
    // in the same call.
    while (!_pendingStarts.empty()) {
        _startsRunning.swap(_pendingStarts);
        std::sort(_startsRunning.begin(), _startsRunning.end(),
                  [](const ObjPtr<Component>& a, const ObjPtr<Component>& b) {
                      const Component* ca = a.Get();
                      const Component* cb = b.Get();
                      if (!ca || !cb) return ca == nullptr && cb != nullptr;
                      return ByOrder(ca, cb);
                  });
        for (size_t i = 0; i < _startsRunning.size(); ++i) {
            Component* c = _startsRunning[i].Get();
            if (!c) continue;
            // Cleared even when the start is skipped below, so a component disabled before its
            // start is queued again when it is next enabled.
            c->_startQueued = false;
            if (!c->_live || c->_started || DestroyPending(*c)) continue;
            c->_started = true;
            c->Start();
        }
        _startsRunning.clear();
    }
}

void World::SortLiveList() {
    if (_liveRemoved) {
        for (auto& list : _live)
            std::erase_if(list, [](Component* c) {
                if (c->_live) return false;
                c->_inLiveList = false;
                return true;
            });
        _liveRemoved = false;
    }
    if (_liveAdded.empty()) return;
    std::erase_if(_liveAdded, [](Component* c) {
        if (c->_live) return false;
        c->_inLiveList = false;
        return true;
    });
    for (int k = 0; k < LifecycleCallCount; ++k) {
        auto& list = _live[k];
        const unsigned bit = 1u << k;
        size_t adding = 0;
        for (Component* c : _liveAdded)
            if (c->_type->calls & bit) ++adding;
        if (adding == 0) continue;
        if (adding <= 16) {
            // A few into a long sorted list: a binary search and a shift each.
            for (Component* c : _liveAdded)
                if (c->_type->calls & bit)
                    list.insert(std::upper_bound(list.begin(), list.end(), c, ByOrder), c);
        } else {
            for (Component* c : _liveAdded)
                if (c->_type->calls & bit) list.push_back(c);
            std::sort(list.begin(), list.end(), ByOrder);
        }
    }
    _liveAdded.clear();
}

template <class F>
void World::ForEachLive(LifecycleCall which, F&& call) {
    SortLiveList();
    auto& list = _live[std::countr_zero(static_cast<unsigned>(which))];
    // Components enabled during this pass wait for the next one.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->_live && c->_started) call(*c);
    }
}

// Ends an object's subtree in passes: mark, disable, call OnDestroy, unlink. The memory stays
// until ProcessDestroys frees it, so pointers held by callbacks in the same round remain valid.
void World::TearDownObject(SceneObject& root) {
    struct Walk {
        static void Mark(SceneObject& o) {
            // The whole subtree is marked before any callback runs, so OnDisable or OnDestroy
            // cannot reactivate or reparent part of it.
            o._destroying = true;
            for (Transform* c : o._transform->_children)
                Mark(c->sceneObject());
        }
        static void CallDestroy(World& w, SceneObject& o) {
            for (size_t i = 0; i < o._components.size(); ++i) {
                Component& c = *o._components[i];
                if (c._tornDown) continue;
                c._tornDown = true;
                w.StopRoutines(c);
                // OnDestroy pairs with Create: a component that was never created, such as one on
                // an object that was never active, gets neither.
                if (c._created && c._receivesLifecycle) c.OnDestroy();
            }
            for (size_t i = 0; i < o._transform->_children.size(); ++i)
                CallDestroy(w, o._transform->_children[i]->sceneObject());
        }
    };
    Walk::Mark(root);
    // Disable calls first, then destroy calls, as when the object is switched off and removed.
    RefreshActivation(root);
    Walk::CallDestroy(*this, root);
    Transform& t = *root._transform;
    auto& siblings = t.SiblingList();
    // Just the top object is unlinked; its descendants stay attached so that FreeObject can find
    // them.
    siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
    t._parent = nullptr;
    _objectsToFree.push_back(&root);
}

void World::TearDownComponent(Component& c) {
    // Set first, because it makes RefreshLive decide against being live and so call OnDisable
    // ahead of OnDestroy.
    c._tornDown = true;
    RefreshLive(c);
    StopRoutines(c);
    if (c._created) c.OnDestroy();
    _componentsToFree.push_back(&c);
}

void World::FreeObject(SceneObject& o) {
    std::vector<Transform*> children;
    // The child list is taken out first, so the recursion does not walk a list belonging to an
    // object being freed.
    children.swap(o._transform->_children);
    for (Transform* c : children)
        FreeObject(c->sceneObject());
    // Read after the children are gone, as freeing them may have moved this object. The last
    // object fills the gap: removing B from A, B, C, D leaves A, D, C, and D's slot becomes 1.
    size_t slot = o._worldSlot;
    if (slot != _objects.size() - 1) {
        std::swap(_objects[slot], _objects.back());
        _objects[slot]->_worldSlot = slot;
    }
    _objects.pop_back();
}

void World::ProcessDestroys() {
    while (!_destroyQueue.empty()) {
        _destroyWork.swap(_destroyQueue);
        for (size_t i = 0; i < _destroyWork.size(); ++i) {
            Object* target = _destroyWork[i].Get();
            if (!target) continue;
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
                if (!o->_destroying) TearDownObject(*o);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                if (!c->_owner->_destroying && !c->_tornDown) TearDownComponent(*c);
            }
        }
        _destroyWork.clear();
    }
    if (_objectsToFree.empty() && _componentsToFree.empty()) return;
    // Torn-down components are no longer live: drop them from the live lists before freeing.
    SortLiveList();
    for (Component* c : _componentsToFree) {
        auto& list = c->_owner->_components;
        auto it = std::find_if(list.begin(), list.end(),
                               [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        if (it != list.end()) list.erase(it);
    }
    _componentsToFree.clear();
    for (SceneObject* o : _objectsToFree)
        FreeObject(*o);
    _objectsToFree.clear();
}

// ---------------------------------------------------------------- routines

RoutineId World::AddRoutine(Component& owner, Routine routine) {
    if (!owner._owner->_activeInHierarchy || owner._tornDown || owner._owner->_destroying) {
        Log::ProblemOnce("Routine on '{}' not started: the object is inactive",
                         owner._owner->_name);
        return 0;
    }
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    h.promise().world = this;
    RoutineId id = _nextRoutineId++;
    _routines.push_back(RoutineEntry{h, &owner, id, false});
    size_t index = _routines.size() - 1;
    ++_routineDepth;
    h.resume();
    --_routineDepth;
    if (h.done()) {
        _routines[index].dead = true;
        _routinesDirty = true;
    }
    CompactRoutines();
    return id;
}

void World::StopRoutines(const Component& owner) {
    for (auto& e : _routines) {
        if (!e.dead && e.owner == &owner) {
            // Only marked here: a routine may stop itself or its owner, and its frame must not be
            // destroyed while it is running.
            e.dead = true;
            _routinesDirty = true;
        }
    }
    CompactRoutines();
}

void World::StopRoutine(RoutineId id) {
    for (auto& e : _routines) {
        if (!e.dead && e.id == id) {
            e.dead = true;
            _routinesDirty = true;
        }
    }
    CompactRoutines();
}

void World::CompactRoutines() {
    // Never while a routine runs or a resume pass walks the list.
    if (!_routinesDirty || _routineDepth > 0 || _resuming) return;
    std::erase_if(_routines, [](RoutineEntry& e) {
        if (!e.dead) return false;
        e.handle.destroy();
        return true;
    });
    _routinesDirty = false;
}

bool World::WaitOver(const RoutineWait& w, Phase phase) const {
    switch (w.kind) {
        case WaitKind::NextPhysicsStep:
            return phase == Phase::Physics && _clock.physicsStepCount >= w.notBefore;
        case WaitKind::EndOfFrame:
            return phase == Phase::EndOfFrame && _clock.frameCount >= w.notBefore;
        case WaitKind::None:
        // A routine with no wait set is treated as waiting for the next frame.
        case WaitKind::NextFrame:
            return phase == Phase::Update && _clock.frameCount >= w.notBefore;
        case WaitKind::GameSeconds:
            return phase == Phase::Update && _clock.frameCount >= w.notBefore &&
                   _clock.time >= w.until;
        case WaitKind::RealSeconds:
            return phase == Phase::Update && _clock.frameCount >= w.notBefore &&
                   _clock.unscaledTime >= w.until;
        case WaitKind::Until:
            return phase == Phase::Update && _clock.frameCount >= w.notBefore && w.predicate &&
                   w.predicate();
    }
    return false;
}

void World::ResumeRoutines(Phase phase) {
    bool outer = !_resuming;
    _resuming = true;
    // Routines added during the pass have already run to their first wait, so they are left for a
    // later pass.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        if (_routines[i].dead) continue;
        // The handle is copied out because the resumed routine may grow the list and move its
        // entries.
        Routine::Handle h = _routines[i].handle;
        if (!WaitOver(h.promise().wait, phase)) continue;
        ++_routineDepth;
        h.resume();
        --_routineDepth;
        if (h.done()) {
            _routines[i].dead = true;
            _routinesDirty = true;
        }
    }
    // A nested pass leaves the flag and the dead entries to the outermost one, which is still
    // walking the list.
    if (outer) {
        _resuming = false;
        CompactRoutines();
    }
}

namespace detail {

void SetWait(Routine::promise_type& routine, WaitKind kind, double seconds) {
    RoutineWait& w = routine.wait;
    const World& world = *routine.world;
    const Clock& c = world._clock;
    w.kind = kind;
    w.predicate = nullptr;
    switch (kind) {
        case WaitKind::NextPhysicsStep:
            w.notBefore = c.physicsStepCount + 1;
            break;
        case WaitKind::EndOfFrame:
            w.notBefore =
                world._phase == World::Phase::EndOfFrame ? c.frameCount + 1 : c.frameCount;
            break;
        case WaitKind::GameSeconds:
            w.notBefore = c.frameCount + 1;
            w.until = (c.inPhysicsStep ? c.fixedTime : c.time) + seconds;
            break;
        case WaitKind::RealSeconds:
            w.notBefore = c.frameCount + 1;
            w.until = c.unscaledTime + seconds;
            break;
        default:
            w.notBefore = c.frameCount + 1;
            break;
    }
}

}  // namespace detail

// ---------------------------------------------------------------- frame loop

namespace {
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void World::Step(float realDt) {
    CurrentWhileStepping current(this);
    if (!(realDt >= 0.0f)) realDt = 0.0f;
    Clock& c = _clock;
    ++c.frameCount;
    c.unscaledDeltaTime = realDt;
    c.unscaledTime += realDt;
    c.deltaTime = std::min(realDt, c.maximumDeltaTime) * c.timeScale;
    bool slowed = false;
    if (c.maximumPhysicsSteps > 0) {
        const double step = c.fixedDeltaTime;
        if (c.accumulator + c.deltaTime + 1e-9 >= (c.maximumPhysicsSteps + 1) * step) {
            // Exactly the capped steps fit; the rest of the frame never happens in game time.
            const double room = c.maximumPhysicsSteps * step - c.accumulator;
            slowed = true;
            ++c.cappedFrames;
            c.droppedTime += c.deltaTime - room;
            c.deltaTime = static_cast<float>(room);
        }
    }
    c.time += c.deltaTime;

    for (auto& s : _systems)
        s->FrameBegin();
    RunPendingStarts();

    _phase = Phase::Physics;
    c.accumulator += c.deltaTime;
    double (*const realClock)() = c.realClock ? c.realClock : &SteadySeconds;
    const double physicsStart = c.physicsBudgetSeconds > 0.0 ? realClock() : 0.0;
    int steps = 0;
    // A small tolerance keeps exact multiples of the step from losing one to rounding.
    while (c.accumulator + 1e-9 >= c.fixedDeltaTime) {
        if (steps > 0 && c.physicsBudgetSeconds > 0.0) {
            // The next step is judged to cost what the frame's steps cost on average.
            const double spent = realClock() - physicsStart;
            if (spent * (steps + 1) / steps > c.physicsBudgetSeconds) {
                const double step = c.fixedDeltaTime;
                const double left = std::floor((c.accumulator + 1e-9) / step) * step;
                c.accumulator = std::max(0.0, c.accumulator - left);
                if (!slowed) ++c.cappedFrames;
                c.droppedTime += left;
                c.time -= left;
                c.deltaTime = static_cast<float>(std::max(0.0, c.deltaTime - left));
                break;
            }
        }
        ++steps;
        c.accumulator -= c.fixedDeltaTime;
        ++c.physicsStepCount;
        c.fixedTime += c.fixedDeltaTime;
        c.inPhysicsStep = true;
        RunPendingStarts();
        ForEachLive(CallPhysicsStep, [](Component& x) { x.PhysicsStep(); });
        ResumeRoutines(Phase::Physics);
        for (auto& s : _systems)
            s->PhysicsStep(c.fixedDeltaTime);
        c.inPhysicsStep = false;
    }

    _phase = Phase::Update;
    RunPendingStarts();
    ForEachLive(CallUpdate, [](Component& x) { x.Update(); });
    ResumeRoutines(Phase::Update);
    for (auto& s : _systems)
        s->AfterUpdate(c.deltaTime);
    ForEachLive(CallLateUpdate, [](Component& x) { x.LateUpdate(); });
    for (auto& s : _systems)
        s->Render();

    _phase = Phase::EndOfFrame;
    ResumeRoutines(Phase::EndOfFrame);
    ProcessDestroys();
    for (auto& s : _systems)
        s->EndOfFrame();
    ProcessDestroys();
    _phase = Phase::Idle;
}

void World::RunFrames(int frames, float frameTime) {
    for (int i = 0; i < frames && !_quitRequested; ++i)
        Step(frameTime);
}

void World::RunSeconds(float seconds, float frameTime) {
    // Without a positive frame time the clock would not advance and the loop below would not end.
    if (frameTime <= 0.0f) return;
    // The small tolerance keeps rounding from adding a frame: 1 s at 0.25 runs four.
    const double end = _clock.unscaledTime + seconds - 1e-9;
    while (_clock.unscaledTime < end && !_quitRequested)
        Step(frameTime);
}

void World::SendApplicationPause(bool paused) {
    ForEachLive(CallApplicationPause, [paused](Component& x) { x.OnApplicationPause(paused); });
}

void World::SendApplicationQuit() {
    ForEachLive(CallApplicationQuit, [](Component& x) { x.OnApplicationQuit(); });
    _quitRequested = true;
    ApplicationQuitting().Raise();
}

Event<>& World::ApplicationQuitting() {
    static Event<>* const quitting = [] {
        static Event<> e;
        ProcessState::AddReset([] { e.Clear(); });
        return &e;
    }();
    return *quitting;
}

}  // namespace engine
