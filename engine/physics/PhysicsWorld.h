#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/NodeRecycler.h"
#include "engine/physics/Registry.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btPersistentManifold;
class btPoint2PointConstraint;

namespace engine {

class Collider;
class Rigidbody;
class BallJoint;
class DistanceLimit;
class LayerCollisionMatrix;
namespace detail {
struct PhysicsObjectInfo;
}

// The Bullet world under the scene: a WorldSystem that, every physics step, writes moved
// transforms into Bullet, advances Bullet by exactly one step of the fixed step time, writes the
// dynamic bodies' poses back and turns the change in touching collider pairs into trigger and
// collision calls. Add it with `world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder)`
// before the components that need it are enabled.
//
// Pairs: colliders pair when their layers touch in the matrix, never as two parts of one body;
// a trigger pair needs a rigid body on one side, a solid pair a dynamic body. A pair touches
// while its manifold holds points: a new pair gives an enter call, a continuing trigger pair one
// stay call per step, a vanished pair an exit call, to the created components of each
// collider's object and, if different, its body's object. A collider that leaves the world
// takes its pairs with it without exit calls; enabled again, it meets them afresh. Only pairs
// where one of those objects holds a component answering a trigger or collision call are
// followed (heaps of loot touch by the thousand and tell no one); a pair that gains such a
// listener while it touches is met afresh.
class PhysicsWorld final : public WorldSystem {
public:
    // Systems that move things physics must see (tweens) use a lower order.
    static constexpr int SystemOrder = 200;  // after the tweens of the same step
    static constexpr int OverlapBufferSize = 128;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void PhysicsStep(float dt) override;

    Vec3 gravity() const { return _gravity; }
    void SetGravity(const Vec3& g);

    // Layer collision matrix: every pair of layers touches unless told otherwise.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Resets the matrix to "all touch", then ignores the listed pairs. Pairs naming a layer
    // outside 0..31 are refused with a log error.
    void ApplyLayerCollisionMatrix(const LayerCollisionMatrix& matrix);

    // Whether queries see trigger colliders unless a query says otherwise. Default true.
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    // Casts a ray from origin along direction up to maxDistance and writes the nearest collider
    // it meets in the layers of layerMask to hit (point and normal of the surface, distance
    // along the ray). Returns false, leaving hit alone, when it meets nothing. A collider the ray
    // starts inside is not met. With QueryBodies::Ignore only static colliders count.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                 RaycastHit& hit, QueryTriggers triggers = QueryTriggers::UseGlobal,
                 QueryBodies bodies = QueryBodies::Include);

    // Sweeps a sphere from origin along direction up to maxDistance and returns every collider
    // it meets in the layers of layerMask, in the order Bullet's broadphase reports them (not
    // sorted by distance). Colliders the sphere overlaps at the start come first, with distance
    // 0, point zero and the normal against the direction. The span points into a buffer reused
    // by the next cast.
    std::span<const RaycastHit> SphereCastAll(
        const Vec3& origin, float radius, const Vec3& direction,
        float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = AllLayers,
        QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Overlap queries: write the colliders that touch the shape into the shared buffer of
    // OverlapBufferSize entries (each collider once, in Bullet's order) and return how many.
    int OverlapSphere(const Vec3& center, float radius, int layerMask = AllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                   int layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The shared overlap buffer; the first n entries hold the last query's results.
    const std::array<Collider*, OverlapBufferSize>& overlapBuffer() const { return _overlap; }

    // Grows whenever a static collider appears, goes or moves: what rests on statics (a cached
    // shadow) is still right while it stays the same.
    uint64_t staticVersion() const { return _staticVersion; }

    int bulletObjectCount() const;
    int bulletConstraintCount() const;

private:
    // The components call the hooks below and ApplyDamping; they reach nothing else here. The
    // world in turn owns the bookkeeping fields at the end of each of those classes.
    friend class Collider;
    friend class Rigidbody;
    friend class BallJoint;
    friend class DistanceLimit;
    struct Impl;
    struct PairView {
        ObjPtr<Collider> a, b;  // a is on the manifold's first body
        uint32_t serialA = 0, serialB = 0;
        bool trigger = false;
    };
    // A pair of colliders that touches now or did when the last step ended.
    struct PairState {
        PairView now, was;
        const btPersistentManifold* manifold = nullptr;  // one manifold holding points for it
        int manifolds = 0;                               // manifolds holding points for it
        bool touched = false;                            // when the last step ended
        bool queued = false;                             // in _changedPairs
    };
    // A joint's Bullet side. The world owns it; the joint names it by a RecordId.
    struct JointRecord {
        BallJoint* joint = nullptr;  // nullptr while the record is free
        uint32_t generation = 0;     // grows when the record is freed
        std::unique_ptr<btPoint2PointConstraint> constraint;
        Rigidbody* bodyA = nullptr;
        Rigidbody* bodyB = nullptr;
    };
    enum class CallKind : uint8_t {
        TriggerEnter,
        TriggerStay,
        TriggerExit,
        CollisionEnter,
        CollisionExit
    };
    struct PendingCall {
        CallKind kind;
        ObjPtr<Collider> a, b;
        uint32_t serialA, serialB;
        uint32_t contactOffset, contactCount;  // a's view; b's view follows it
        Vec3 velocityA, velocityB;
    };

    // Component hooks.
    void RegisterCollider(Collider& c);
    void UnregisterCollider(Collider& c);
    void RefreshCollider(Collider& c);
    void RegisterBody(Rigidbody& rb);
    void UnregisterBody(Rigidbody& rb);
    void RefreshBody(Rigidbody& rb);  // kinematic flag, mass, gravity: re-added to Bullet
    void RegisterDistanceLimit(DistanceLimit& l);
    void UnregisterDistanceLimit(DistanceLimit& l);
    void RegisterJoint(BallJoint& j);
    void UnregisterJoint(BallJoint& j);
    void RefreshJoint(BallJoint& j);
    JointRecord* RecordOf(const BallJoint& j);  // nullptr unless j is registered here
    bool JointConnected(detail::RecordId id) const;

    // Bullet state upkeep.
    void FlushPending();
    void Attach(Collider& c);
    void Detach(Collider& c);
    void MarkShapeDirty(Rigidbody& rb);  // rebuilt at the next flush
    void RebuildBody(Rigidbody& rb);
    void AddBodyToBullet(Rigidbody& rb);
    void AddStandalone(Collider& c);
    bool MakeJoint(BallJoint& j);
    void BreakJoint(BallJoint& j);
    void SyncToBullet(float dt);
    void SyncFromBullet();
    void WakeBodiesIn(const Vec3& min, const Vec3& max);
    void ApplyDamping(Rigidbody& rb) const;
    Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
    bool Accepts(const detail::PhysicsObjectInfo& a, const detail::PhysicsObjectInfo& b) const;
    bool LayersTouch(uint32_t layersA, uint32_t layersB) const;
    bool QueryAccepts(const Collider& c, int layerMask, QueryTriggers t) const;
    int RunOverlap(btCollisionObject& query, int layerMask, QueryTriggers triggers,
                   std::array<Collider*, OverlapBufferSize>& out);
    void MarkAllForRefilter() { _refilterAll = true; }
    void RefilterAll();

    // Contacts: Bullet reports each manifold that gains its first point or loses its last; only
    // the pairs those touch are looked at after a step, with the touching trigger pairs (stays).
    void JoinContactCalls();
    void LeaveContactCalls();
    static void ManifoldStarted(btPersistentManifold* const& m);
    static void ManifoldEnded(btPersistentManifold* const& m);
    void TouchStarted(const btPersistentManifold* m);
    bool TouchEnded(const btPersistentManifold* m);
    void NotePredictiveContacts();
    void FollowNewListeners();
    static bool Heard(const Collider& c);
    static bool Heard(const Rigidbody& rb);  // one of its solid colliders is
    void DiffPairs();
    void Deliver();
    void CopyContacts(const PairState& p, PendingCall& call);
    static bool StillLive(const ObjPtr<Collider>& c, uint32_t serial);

    std::unique_ptr<Impl> _impl;
    btDiscreteDynamicsWorld* _dynamics = nullptr;
    Vec3 _gravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, 32> _layerMasks;  // bit b of entry a: layers a and b touch
    bool _queriesHitTriggers = true;
    bool _refilterAll = false;
    float _dampingDt = 0.02f;
    uint32_t _nextSerial = 0;
    uint64_t _nextBodySerial = 0;
    uint64_t _staticVersion = 0;

    // Registered records, in the order they came (see Registry).
    detail::Registry<Collider> _colliders;
    detail::Registry<Collider> _pending;  // attached at the next flush, last first
    detail::Registry<Rigidbody> _bodies;
    detail::Registry<Rigidbody> _dirtyBodies;  // shapes to rebuild
    detail::Registry<BallJoint> _joints;
    detail::Registry<BallJoint> _pendingJoints;  // constraints to make
    detail::Registry<DistanceLimit> _distanceLimits;
    std::vector<JointRecord> _jointRecords;
    std::vector<uint32_t> _freeJointRecords;

    std::vector<Collider*> _scratchColliders;
    NodeRecycler _pairMemory;  // recycles the maps' nodes; outlives them
    template <class K, class V>
    using RecycledMap = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>,
                                           RecyclingAllocator<std::pair<const K, V>>>;
    RecycledMap<uint64_t, PairState> _pairs{
        0, std::hash<uint64_t>{}, std::equal_to<uint64_t>{},
        RecyclingAllocator<std::pair<const uint64_t, PairState>>(_pairMemory)};
    RecycledMap<const btPersistentManifold*, uint64_t> _manifoldPairs{
        0, std::hash<const btPersistentManifold*>{}, std::equal_to<const btPersistentManifold*>{},
        RecyclingAllocator<std::pair<const btPersistentManifold* const, uint64_t>>(_pairMemory)};
    std::vector<uint64_t> _changedPairs, _triggerPairs, _stepPairs;
    uint64_t _seenListeners = 0;  // World::contactListenersAdded() when the pairs were last chosen
    std::vector<PendingCall> _calls;
    std::vector<ContactPoint> _contacts;
    std::vector<RaycastHit> _hits;
    std::array<Collider*, OverlapBufferSize> _overlap{};
    std::array<Collider*, OverlapBufferSize> _castStart{};  // casts leave _overlap alone
};

}  // namespace engine
