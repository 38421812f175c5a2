#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/BulletAllocator.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DistanceLimit.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::FromBt;
using detail::InfoOf;
using detail::PhysicsObjectInfo;
using detail::ToBt;

namespace {

// Where a collider's shape sits in the world: its centre through the transform, and the
// transform's rotation (scale is baked into the shape).
btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return ToBt(t.TransformPoint(c.center()), t.rotation());
}

btTransform BodyPose(const Rigidbody& rb) {
    const Transform& t = rb.transform();
    return ToBt(t.position(), t.rotation());
}

// Compares per axis with a tolerance of 1e-5, so rounding in a parent chain does not make
// SyncToBullet rebuild a shape.
bool SameScale(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f)));
}

// The origin test is on the squared distance, so 1e-12 means 1e-6 units. The quaternion dot
// product is taken absolute because q and -q are the same rotation: a dot of -1 counts as equal.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Walks from the collider's own object up to the root and takes the first body that currently has
// a Bullet body. Bodies that are not registered are passed over, so a collider can belong to one
// higher up or be static (null).
Rigidbody* NearestBody(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (Rigidbody* rb = t->sceneObject().GetComponent<Rigidbody>(); rb && rb->bulletBody())
            return rb;
    return nullptr;
}

}  // namespace

PhysicsWorld::PhysicsWorld()
    : _impl((detail::InstallBulletAllocator(), std::make_unique<Impl>())),
      _colliders(&Collider::_colliderSlot),
      _pending(&Collider::_pendingSlot),
      _bodies(&Rigidbody::_bodySlot),
      _dirtyBodies(&Rigidbody::_dirtySlot),
      _joints(&BallJoint::_jointSlot),
      _pendingJoints(&BallJoint::_pendingSlot),
      _distanceLimits(&DistanceLimit::_limitSlot) {
    _dynamics = &_impl->dynamics;
    _impl->filter.world = this;
    _impl->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_impl->filter);
    // Static colliders only change their bounds when they move, which the sync reports.
    _dynamics->setForceUpdateAllAabbs(false);
    _dynamics->setGravity(ToBt(_gravity));
    _layerMasks.fill(0xffffffffu);
    _colliders.reserve(256);
    _bodies.reserve(256);
    _pairs.reserve(4096);
    _manifoldPairs.reserve(4096);
    _changedPairs.reserve(256);
    _triggerPairs.reserve(64);
    _stepPairs.reserve(256);
    JoinContactCalls();
    _calls.reserve(64);
    _contacts.reserve(64);
    _hits.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the systems go; whatever is left is taken out of Bullet
    // before the world that holds it is destroyed.
    while (BallJoint* j = _joints.back())
        UnregisterJoint(*j);
    while (DistanceLimit* l = _distanceLimits.back())
        UnregisterDistanceLimit(*l);
    while (Collider* c = _colliders.back())
        UnregisterCollider(*c);
    while (Rigidbody* rb = _bodies.back())
        UnregisterBody(*rb);
    LeaveContactCalls();
}

// Counts bodies and standalone collider objects. Solids merged into a body have no object of their
// own and do not add to it.
int PhysicsWorld::bulletObjectCount() const {
    return _dynamics->getNumCollisionObjects();
}
int PhysicsWorld::bulletConstraintCount() const {
    return _dynamics->getNumConstraints();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    _gravity = g;
    _dynamics->setGravity(ToBt(g));  // skips bodies with gravity off
    _bodies.Compact();
    for (Rigidbody* rb : _bodies.items())
        if (!rb->isKinematic() && rb->useGravity()) rb->bulletBody()->activate();
}

// --------------------------------------------------------------------------------- layers

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Problem("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", a, b);
        return;
    }
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    const uint32_t oldA = _layerMasks[a];
    if (ignore) {
        _layerMasks[a] &= ~bitB;
        _layerMasks[b] &= ~bitA;
    } else {
        _layerMasks[a] |= bitB;
        _layerMasks[b] |= bitA;
    }
    if (_layerMasks[a] != oldA) MarkAllForRefilter();
}

// Layers outside 0..31 are reported as not ignored, without an error.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (_layerMasks[a] & (1u << b)) == 0;
}

// Starts again from all layers touching, so pairs ignored earlier do not linger. The refilter is
// requested even with an empty list, because the reset alone may have changed masks.
void PhysicsWorld::ApplyLayerCollisionMatrix(const LayerCollisionMatrix& matrix) {
    _layerMasks.fill(0xffffffffu);
    for (const LayerPair& p : matrix.ignoredPairs)
        IgnoreLayerCollision(p.a, p.b, true);
    MarkAllForRefilter();
}

// True if any layer in the first set touches any in the second; a body's set holds the layers of
// all its solids. Clearing the lowest set bit each round visits just the layers present: 0b1010
// gives layer 1, then layer 3. One direction is enough as the masks are symmetric.
bool PhysicsWorld::LayersTouch(uint32_t layersA, uint32_t layersB) const {
    for (uint32_t bits = layersA; bits; bits &= bits - 1)
        if (_layerMasks[std::countr_zero(bits)] & layersB) return true;
    return false;
}

// Decides whether two Bullet objects may form a pair, from their shape, owner, layers and trigger
// flags. The answer holds until the pair is filtered again, so a change to any of these inputs has
// to be followed by taking the object out and adding it back.
bool PhysicsWorld::Accepts(const PhysicsObjectInfo& a, const PhysicsObjectInfo& b) const {
    if (!a.hasShape || !b.hasShape) return false;
    // The null check matters: two static colliders both have a null body and are not parts of one
    // body. The rule also keeps a trigger from reporting the solids of the body it rides on.
    if (a.body && a.body == b.body) return false;  // parts of one body never meet
    if (!LayersTouch(a.layers, b.layers)) return false;
    // A trigger contact needs a rigid body on one side; a solid contact a dynamic one.
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

void PhysicsWorld::RefilterAll() {
    _refilterAll = false;
    // Pairs are only filtered when they form: taking every object out and back in refilters.
    _bodies.Compact();
    _colliders.Compact();
    for (Rigidbody* rb : _bodies.items()) {
        if (!rb->_inWorld) continue;
        _dynamics->removeRigidBody(rb->bulletBody());
        AddBodyToBullet(*rb);
    }
    for (Collider* c : _colliders.items()) {
        if (!c->_object) continue;
        _dynamics->removeCollisionObject(c->_object.get());
        AddStandalone(*c);
    }
}

// ------------------------------------------------------------------------------ colliders

void PhysicsWorld::RegisterCollider(Collider& c) {
    RUBBLE_ASSERT(!c._registered, "a collider registered twice");
    c._world = this;
    c._transform = &c.transform();
    c._registered = true;
    c._serial = ++_nextSerial;
    _colliders.Add(c);
    c._pending = true;
    _pending.Add(c);
}

void PhysicsWorld::UnregisterCollider(Collider& c) {
    if (c._pending) {
        _pending.Remove(c);
        c._pending = false;
    } else {
        Detach(c);
    }
    _colliders.Remove(c);
    c._registered = false;
    c._world = nullptr;
}

void PhysicsWorld::RefreshCollider(Collider& c) {
    if (!c._registered || c._pending) return;
    Detach(c);
    c._pending = true;
    _pending.Add(c);
}

void PhysicsWorld::Attach(Collider& c) {
    Transform& t = c.transform();
    c._shapeScale = t.lossyScale();
    c._shape = c.BuildShape(c._shapeScale);
    c._seenLayer = c.sceneObject().layer();
    c._seenVersion = t.changeVersion();
    if (!c._shape) return;  // nothing to collide with (a mesh collider without a mesh)
    c._shape->setUserPointer(&c);
    Rigidbody* rb = NearestBody(c);
    c._attached = rb;
    c._heard = Heard(c);
    if (rb && !c.isTrigger()) {
        rb->_solids.push_back(&c);
        MarkShapeDirty(*rb);
        c._inCompound = true;
        return;
    }
    if (rb) rb->_triggers.push_back(&c);
    c._info = PhysicsObjectInfo{};
    c._info.collider = &c;
    c._info.body = rb;
    c._info.layers = 1u << c._seenLayer;
    c._info.trigger = c.isTrigger();
    c._info.heard = c._heard;
    c._object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c._object;
    o.setCollisionShape(c._shape.get());
    o.setUserPointer(&c._info);
    o.setWorldTransform(ColliderPose(c));
    int flags = c.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // A trigger riding on a body is moved every step; a static collider only when it moves.
    flags |= rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    o.forceActivationState(rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    AddStandalone(c);
}

void PhysicsWorld::AddStandalone(Collider& c) {
    btCollisionObject* o = c._object.get();
    if (!c._attached) ++_staticVersion;
    _dynamics->addCollisionObject(o, btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
    // Bodies asleep where it appears would not notice it.
    btVector3 min, max;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), min, max);
    WakeBodiesIn(FromBt(min), FromBt(max));
}

void PhysicsWorld::Detach(Collider& c) {
    if (c._object) {
        _dynamics->removeCollisionObject(c._object.get());
        c._object.reset();
        if (!c._attached) ++_staticVersion;
    }
    if (Rigidbody* rb = c._attached) {
        if (c._inCompound) {
            std::erase(rb->_solids, &c);
            // The body must not keep pointing at the shape freed below.
            btRigidBody* body = rb->bulletBody();
            if (body->getCollisionShape() == c._shape.get()) {
                body->setCollisionShape(&_impl->emptyShape);
                if (body->getBroadphaseHandle())
                    _impl->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                        body->getBroadphaseHandle(), &_impl->dispatcher);
            } else if (rb->_compound && body->getCollisionShape() == rb->_compound.get()) {
                rb->_compound->removeChildShape(c._shape.get());
            }
            MarkShapeDirty(*rb);
        } else {
            std::erase(rb->_triggers, &c);
        }
    }
    c._attached = nullptr;
    c._inCompound = false;
    c._shape.reset();
}

// ---------------------------------------------------------------------------------- bodies

void PhysicsWorld::RegisterBody(Rigidbody& rb) {
    rb._world = this;
    rb._transform = &rb.transform();
    rb._info = PhysicsObjectInfo{};
    rb._info.body = &rb;
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, &_impl->emptyShape);
    info.m_startWorldTransform = BodyPose(rb);
    rb._body = std::make_unique<btRigidBody>(info);
    rb.bulletBody()->setUserPointer(&rb._info);
    rb.bulletBody()->setSleepingThresholds(0.1f, 0.1f);
    rb._seenVersion = rb.transform().changeVersion();
    rb._seenLayer = rb.sceneObject().layer();
    rb._serial = ++_nextBodySerial;
    rb._shapeDirty = false;
    MarkShapeDirty(rb);
    _bodies.Add(rb);
    rb.ApplySettings();
    // It enters Bullet once, at the next step or query, with its shape and where it is then:
    // entering empty and again with a shape would refilter its pairs against every other.

    // Colliders below that were static or on a body higher up now belong to this one.
    std::vector<Collider*>& below = _scratchColliders;
    rb.sceneObject().GetComponentsInChildren(below);
    for (Collider* c : below)
        if (c->_registered && !c->_pending && NearestBody(*c) == &rb) RefreshCollider(*c);
    _joints.Compact();
    for (BallJoint* j : _joints.items())
        if (!RecordOf(*j)->constraint && !_pendingJoints.contains(*j)) _pendingJoints.Add(*j);
}

void PhysicsWorld::UnregisterBody(Rigidbody& rb) {
    while (!rb._joints.empty()) {
        BallJoint* j = rb._joints.back();
        BreakJoint(*j);
        if (j->_record.valid() && !_pendingJoints.contains(*j)) _pendingJoints.Add(*j);
    }
    if (rb._inWorld) {
        _dynamics->removeRigidBody(rb.bulletBody());
        rb._inWorld = false;
    }
    rb._body.reset();
    rb._compound.reset();
    // Its colliders find their new place (a body higher up, or static) before the next step.
    for (Collider* c : rb._solids) {
        c->_attached = nullptr;
        c->_inCompound = false;
        c->_shape.reset();
        c->_pending = true;
        _pending.Add(*c);
    }
    rb._solids.clear();
    while (!rb._triggers.empty())
        RefreshCollider(*rb._triggers.back());
    _bodies.Remove(rb);
    _dirtyBodies.Remove(rb);
    rb._world = nullptr;
}

void PhysicsWorld::AddBodyToBullet(Rigidbody& rb) {
    _dynamics->addRigidBody(rb.bulletBody());
    rb._inWorld = true;
    rb.bulletBody()->activate(true);
}

void PhysicsWorld::ApplyDamping(Rigidbody& rb) const {
    // Drag d shrinks the velocity by 1 / (1 + d dt) per step; Bullet multiplies it by
    // (1 - damping)^dt, so damping = 1 - (1 / (1 + d dt))^(1 / dt).
    auto convert = [dt = _dampingDt](float drag) {
        if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
        return 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    };
    rb.bulletBody()->setDamping(convert(rb.drag()), convert(rb.angularDrag()));
}

void PhysicsWorld::RefreshBody(Rigidbody& rb) {
    if (!rb.bulletBody()) return;
    const bool wasDynamic = rb._info.dynamic;
    rb.ApplySettings();
    if (rb._info.dynamic != wasDynamic && rb._inWorld) {
        // Kinematic and dynamic bodies pair with different things: refilter.
        _dynamics->removeRigidBody(rb.bulletBody());
        AddBodyToBullet(rb);
    }
}

void PhysicsWorld::MarkShapeDirty(Rigidbody& rb) {
    if (rb._shapeDirty) return;
    rb._shapeDirty = true;
    if (!_dirtyBodies.contains(rb)) _dirtyBodies.Add(rb);
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    rb._shapeDirty = false;
    btRigidBody* body = rb.bulletBody();
    // Children are placed relative to the body's transform, as the per-step sync does: Bullet's
    // pose of the body lags behind a move made since the last step.
    const btTransform pose = BodyPose(rb);
    btCollisionShape* shape = &_impl->emptyShape;
    std::unique_ptr<btCompoundShape> compound;
    uint32_t layers = 0;
    for (Collider* c : rb._solids)
        layers |= 1u << c->_seenLayer;
    rb._info.heard = Heard(rb);
    if (rb._solids.size() == 1 && &rb._solids[0]->sceneObject() == &rb.sceneObject() &&
        rb._solids[0]->center() == Vec3(0.0f)) {
        shape = rb._solids[0]->_shape.get();  // one collider at the pivot: no compound needed
    } else if (!rb._solids.empty()) {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rb._solids.size()));
        const btTransform inv = pose.inverse();
        for (Collider* c : rb._solids)
            compound->addChildShape(inv * ColliderPose(*c), c->_shape.get());
        shape = compound.get();
    }
    const bool hadShape = rb._info.hasShape;
    const uint32_t oldLayers = rb._info.layers;
    rb._info.hasShape = !rb._solids.empty();
    rb._info.layers = layers;
    body->setCollisionShape(shape);
    rb._compound = std::move(compound);
    rb.ApplySettings();  // mass properties follow the shape

    if (!rb._inWorld) {
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        rb._seenVersion = rb.transform().changeVersion();
        AddBodyToBullet(rb);
    } else {
        if (hadShape != rb._info.hasShape || oldLayers != layers) {
            _dynamics->removeRigidBody(body);
            AddBodyToBullet(rb);
        } else {
            // Cached pair algorithms were made for the old shape.
            _impl->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                body->getBroadphaseHandle(), &_impl->dispatcher);
            _dynamics->updateSingleAabb(body);
            body->activate(true);
        }
    }
    if (rb._info.hasShape) {
        // Continuous detection for bodies that move more than about half their size a step.
        btVector3 min, max;
        shape->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 half = (max - min) * 0.5f;
        const float smallest = std::min({half.x(), half.y(), half.z()});
        body->setCcdMotionThreshold(smallest);
        body->setCcdSweptSphereRadius(smallest * 0.8f);
    }
}

// ---------------------------------------------------------------------------------- joints

void PhysicsWorld::RegisterJoint(BallJoint& j) {
    RUBBLE_ASSERT(!j._record.valid(), "a joint registered twice");
    uint32_t index;
    if (_freeJointRecords.empty()) {
        index = static_cast<uint32_t>(_jointRecords.size());
        _jointRecords.emplace_back();
    } else {
        index = _freeJointRecords.back();
        _freeJointRecords.pop_back();
    }
    JointRecord& r = _jointRecords[index];
    r.joint = &j;
    j._record = {index, r.generation};
    j._world = this;
    _joints.Add(j);
    _pendingJoints.Add(j);
}

void PhysicsWorld::UnregisterJoint(BallJoint& j) {
    BreakJoint(j);
    _joints.Remove(j);
    _pendingJoints.Remove(j);
    if (JointRecord* r = RecordOf(j)) {
        r->joint = nullptr;
        ++r->generation;
        _freeJointRecords.push_back(j._record.index);
    }
    j._record = {};
    j._world = nullptr;
}

void PhysicsWorld::RefreshJoint(BallJoint& j) {
    if (!j._record.valid()) return;
    BreakJoint(j);
    if (!_pendingJoints.contains(j)) _pendingJoints.Add(j);
}

PhysicsWorld::JointRecord* PhysicsWorld::RecordOf(const BallJoint& j) {
    const detail::RecordId id = j._record;
    if (id.index >= _jointRecords.size()) return nullptr;
    JointRecord& r = _jointRecords[id.index];
    return r.generation == id.generation && r.joint == &j ? &r : nullptr;
}

bool PhysicsWorld::JointConnected(detail::RecordId id) const {
    return id.index < _jointRecords.size() && _jointRecords[id.index].generation == id.generation &&
           _jointRecords[id.index].constraint;
}

bool PhysicsWorld::MakeJoint(BallJoint& j) {
    JointRecord* r = RecordOf(j);
    if (!r) return true;  // not ours: nothing to make
    Rigidbody* a = j.GetComponent<Rigidbody>();
    if (!a || !a->bulletBody()) return false;
    Rigidbody* b = j.connectedBody();
    if (b == a) {
        Log::ProblemOnce("BallJoint on '{}' is connected to its own body; ignored", j.name());
        return true;
    }
    if (b && !b->bulletBody()) return false;  // waits until the connected body is enabled
    const Vec3 worldAnchor = j.transform().TransformPoint(j.anchor());
    const btVector3 pivotA = a->bulletBody()->getWorldTransform().inverse() * ToBt(worldAnchor);
    if (b) {
        if (j.autoConfigureConnectedAnchor())
            j._connectedAnchor = b->transform().InverseTransformPoint(worldAnchor);
        const Vec3 worldB = b->transform().TransformPoint(j.connectedAnchor());
        const btVector3 pivotB = b->bulletBody()->getWorldTransform().inverse() * ToBt(worldB);
        r->constraint = std::make_unique<btPoint2PointConstraint>(*a->bulletBody(),
                                                                  *b->bulletBody(), pivotA, pivotB);
        b->_joints.push_back(&j);
        b->bulletBody()->activate(true);
    } else {
        if (j.autoConfigureConnectedAnchor()) j._connectedAnchor = worldAnchor;
        r->constraint = std::make_unique<btPoint2PointConstraint>(*a->bulletBody(), pivotA);
        r->constraint->setPivotB(ToBt(j.connectedAnchor()));
    }
    a->_joints.push_back(&j);
    a->bulletBody()->activate(true);
    r->bodyA = a;
    r->bodyB = b;
    // Chains of light links under a heavy end converge slowly: more passes for joints only.
    r->constraint->setOverrideNumSolverIterations(40);
    _dynamics->addConstraint(r->constraint.get(), !j.enableCollision());
    return true;
}

void PhysicsWorld::BreakJoint(BallJoint& j) {
    JointRecord* r = RecordOf(j);
    if (!r || !r->constraint) return;
    _dynamics->removeConstraint(r->constraint.get());
    r->constraint.reset();
    if (r->bodyA) std::erase(r->bodyA->_joints, &j);
    if (r->bodyB) std::erase(r->bodyB->_joints, &j);
    for (Rigidbody* rb : {r->bodyA, r->bodyB})
        if (rb && rb->bulletBody()) rb->bulletBody()->activate(true);
    r->bodyA = r->bodyB = nullptr;
}

// ------------------------------------------------------------------------------------ sync

void PhysicsWorld::FlushPending() {
    // A collider may be re-queued while others are attached (a body rebuilt): loop until quiet.
    while (Collider* c = _pending.PopBack()) {
        c->_pending = false;
        Attach(*c);
    }
    if (!_dirtyBodies.empty()) {
        // In the order the bodies came, as Bullet has always been given them.
        _dirtyBodies.Sort(
            [](const Rigidbody* a, const Rigidbody* b) { return a->_serial < b->_serial; });
        for (size_t i = 0; i < _dirtyBodies.size(); ++i)
            if (Rigidbody* rb = _dirtyBodies.items()[i]; rb && rb->_shapeDirty) RebuildBody(*rb);
        _dirtyBodies.Clear();
    }
    _pendingJoints.Compact();
    for (size_t i = 0; i < _pendingJoints.size(); ++i)
        if (BallJoint* j = _pendingJoints.items()[i]; j && MakeJoint(*j)) _pendingJoints.Remove(*j);
    _pendingJoints.Compact();
}

// Wakes the dynamic bodies whose broadphase bounds overlap the box. Static and kinematic objects
// are left as they are, and returning true keeps the search going.
void PhysicsWorld::WakeBodiesIn(const Vec3& min, const Vec3& max) {
    struct Wake final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
                rb->activate(true);
            return true;
        }
    } wake;
    _impl->broadphase.aabbTest(ToBt(min), ToBt(max), wake);
}

void PhysicsWorld::SyncToBullet(float dt) {
    if (dt != _dampingDt) {
        _dampingDt = dt;
        _bodies.Compact();
        for (Rigidbody* rb : _bodies.items())
            ApplyDamping(*rb);
    }
    FlushPending();
    if (_refilterAll) RefilterAll();

    // Colliders: moved statics, triggers riding on bodies, children moved inside a body, new
    // layers and new scales.
    _colliders.Compact();
    const std::vector<Collider*>& colliders = _colliders.items();
    const size_t colliderCount = colliders.size();
    for (size_t i = 0; i < colliderCount; ++i) {
        // Most colliders rest: the loop waits on memory, so the next ones are fetched ahead.
        if (i + 8 < colliderCount) __builtin_prefetch(colliders[i + 8]);
        if (i + 4 < colliderCount) colliders[i + 4]->_transform->PrefetchVersion();
        Collider* c = colliders[i];
        if (c->_pending || !c->_shape) continue;
        Transform& t = *c->_transform;
        if (t.changeVersion() == c->_seenVersion) continue;  // a new layer shows in it too
        const btTransform pose = ColliderPose(*c);           // reading the pose settles the version
        c->_seenVersion = t.changeVersion();
        // New layer, new scale or new owning body (the collider was re-parented): rebuild.
        if (c->sceneObject().layer() != c->_seenLayer ||
            !SameScale(t.lossyScale(), c->_shapeScale) || NearestBody(*c) != c->_attached) {
            RefreshCollider(*c);
            continue;
        }
        if (c->_object) {
            btVector3 min0, max0, min1, max1;
            btCollisionObject& o = *c->_object;
            o.getCollisionShape()->getAabb(o.getWorldTransform(), min0, max0);
            o.setWorldTransform(pose);
            _dynamics->updateSingleAabb(&o);
            if (!c->_attached) {
                ++_staticVersion;
                // Bodies resting on it, or asleep where it arrives, must notice.
                o.getCollisionShape()->getAabb(pose, min1, max1);
                min0.setMin(min1);
                max0.setMax(max1);
                WakeBodiesIn(FromBt(min0), FromBt(max0));
            }
        } else if (c->_inCompound && &c->sceneObject() != &c->_attached->sceneObject()) {
            Rigidbody& rb = *c->_attached;
            if (!rb._compound) continue;
            const btTransform local = BodyPose(rb).inverse() * pose;
            const auto it = std::find(rb._solids.begin(), rb._solids.end(), c);
            const int index = static_cast<int>(it - rb._solids.begin());
            if (!SameTransform(rb._compound->getChildTransform(index), local)) {
                rb._compound->updateChildTransform(index, local, true);
                rb.bulletBody()->activate(true);
            }
        }
    }
    if (!_pending.empty()) FlushPending();

    // Bodies whose transform was moved by someone else: kinematic ones move (and push),
    // dynamic ones are placed there.
    _bodies.Compact();
    const std::vector<Rigidbody*>& bodies = _bodies.items();
    const size_t bodyCount = bodies.size();
    for (size_t i = 0; i < bodyCount; ++i) {
        if (i + 8 < bodyCount) __builtin_prefetch(bodies[i + 8]);
        if (i + 4 < bodyCount) {
            bodies[i + 4]->_transform->PrefetchVersion();
            __builtin_prefetch(bodies[i + 4]->_body.get());
        }
        Rigidbody* rb = bodies[i];
        btRigidBody& body = *rb->bulletBody();
        Transform& t = *rb->_transform;
        if (t.changeVersion() != rb->_seenVersion) {
            const btTransform pose = BodyPose(*rb);
            rb->_seenVersion = t.changeVersion();
            body.setWorldTransform(pose);
            if (!rb->isKinematic()) {
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
            _dynamics->updateSingleAabb(&body);
        }
        // A sleeping body is still: Bullet stops it as it falls asleep and waking sets it moving.
        rb->_stepStartVelocity = body.isActive() ? FromBt(body.getLinearVelocity()) : Vec3(0.0f);
    }
}

void PhysicsWorld::SyncFromBullet() {
    _bodies.Compact();
    for (Rigidbody* rb : _bodies.items()) {
        btRigidBody& body = *rb->bulletBody();
        if (rb->isKinematic() || !body.isActive()) continue;
        const btTransform& pose = body.getWorldTransform();
        Transform& t = *rb->_transform;
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        (void)t.position();  // settle it, so a later move by anyone else shows in the version
        rb->_seenVersion = t.changeVersion();
        // Solids on the body's own object moved with it: nothing of theirs to update.
        for (Collider* c : rb->_solids)
            if (&c->transform() == &t) c->_seenVersion = rb->_seenVersion;
    }
}

void PhysicsWorld::PhysicsStep(float dt) {
    SyncToBullet(dt);
    _distanceLimits.Compact();
    for (DistanceLimit* limit : _distanceLimits.items())
        limit->BeforeStep(*_dynamics);
    // One Bullet step of exactly dt: the world's fixed step and Bullet's agree.
    FollowNewListeners();
    _dynamics->stepSimulation(dt, 0, dt);
    for (DistanceLimit* limit : _distanceLimits.items())
        limit->AfterStep(*_dynamics);
    SyncFromBullet();
    NotePredictiveContacts();
    DiffPairs();
    Deliver();
}

}  // namespace engine
