#include "engine/physics/DistanceLimit.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// One solver row along the line between the two anchors: it may only pull the bodies together
// (impulse >= 0), and it lets them part only as far as the slack left before the limit.
class RopeRow final : public btTypedConstraint {
public:
    // Share of a stretch the row takes out per step: firmer than the solver's default for
    // joints, since a body driven at a set velocity pushes it open again every step.
    static constexpr btScalar StretchErp = 0.8f;

    RopeRow(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB,
            btScalar maxDistance, btScalar maxForce)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b),
          _pivotA(pivotA),
          _pivotB(pivotB),
          _maxDistance(maxDistance),
          _maxForce(maxForce) {}

    void getInfo1(btConstraintInfo1* info) override {
        // Only while the limit is within reach of a step; anchors on top of each other give no
        // direction to pull along.
        const btScalar length = (Anchor(m_rbB, _pivotB) - Anchor(m_rbA, _pivotA)).length();
        info->m_numConstraintRows = length > SIMD_EPSILON && length > _maxDistance * 0.5f ? 1 : 0;
        info->nub = 0;
    }

    void getInfo2(btConstraintInfo2* info) override {
        const btVector3 rA = m_rbA.getWorldTransform().getBasis() * _pivotA;
        const btVector3 rB = m_rbB.getWorldTransform().getBasis() * _pivotB;
        const btVector3 a = m_rbA.getWorldTransform().getOrigin() + rA;
        const btVector3 b = m_rbB.getWorldTransform().getOrigin() + rB;
        const btVector3 d = b - a;
        const btScalar length = d.length();
        const btVector3 n = d / length;  // getInfo1 asked for no row when it is 0
        const btVector3 angularA = rA.cross(n);
        const btVector3 angularB = rB.cross(n);
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[i] = n[i];
            info->m_J1angularAxis[i] = angularA[i];
            info->m_J2linearAxis[i] = -n[i];
            info->m_J2angularAxis[i] = -angularB[i];
        }
        // The closing speed the row asks for: most of the stretch taken out in this step, or,
        // while slack, a parting speed that uses up at most the slack.
        const btScalar error = length - _maxDistance;
        info->m_constraintError[0] = info->fps * (error > 0 ? StretchErp * error : error);
        info->m_lowerLimit[0] = 0;
        info->m_upperLimit[0] = _maxForce < SIMD_INFINITY ? _maxForce / info->fps : SIMD_INFINITY;
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    static btVector3 Anchor(const btRigidBody& body, const btVector3& pivot) {
        return body.getWorldTransform() * pivot;
    }

    btVector3 _pivotA, _pivotB;  // in each body's frame
    btScalar _maxDistance;
    btScalar _maxForce;  // the most the row pulls with
};

// A body's share of a correction along `n`: its inverse mass through its free axes.
btScalar Share(const btRigidBody& body, const btVector3& n) {
    if (body.isStaticOrKinematicObject()) return 0;
    return body.getInvMass() * n.dot(body.getLinearFactor() * n);
}

}  // namespace

struct DistanceLimit::Row {
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    btVector3 pivotA{0, 0, 0};
    btVector3 pivotB{0, 0, 0};
    std::optional<RopeRow> constraint;
};

DistanceLimit::DistanceLimit() = default;

DistanceLimit::DistanceLimit(const DistanceLimit& o)
    : Component(o),
      _connectedBody(o._connectedBody),
      _anchor(o._anchor),
      _connectedAnchor(o._connectedAnchor),
      _maxDistance(o._maxDistance),
      _maxForce(o._maxForce),
      _enableCollision(o._enableCollision) {}

DistanceLimit::~DistanceLimit() {
    if (_world) _world->UnregisterDistanceLimit(*this);
}

void DistanceLimit::OnEnable() {
    PhysicsWorld* w = world().GetSystem<PhysicsWorld>();
    if (!w) {
        Log::Warning("DistanceLimit on '{}': the world has no PhysicsWorld", name());
        return;
    }
    if (!_row) _row = std::make_unique<Row>();
    w->RegisterDistanceLimit(*this);
}

void DistanceLimit::OnDisable() {
    if (_world) _world->UnregisterDistanceLimit(*this);
}

void PhysicsWorld::RegisterDistanceLimit(DistanceLimit& l) {
    l._world = this;
    _distanceLimits.Add(l);
}

void PhysicsWorld::UnregisterDistanceLimit(DistanceLimit& l) {
    // Between steps no Bullet state of the limit exists: leaving needs nothing more.
    _distanceLimits.Remove(l);
    l._world = nullptr;
}

float DistanceLimit::CurrentDistance() const {
    const Rigidbody* other = _connectedBody.Get();
    if (!other) return 0.0f;
    return glm::distance(transform().TransformPoint(_anchor),
                         other->transform().TransformPoint(_connectedAnchor));
}

void DistanceLimit::BeforeStep(btDiscreteDynamicsWorld& dynamics) {
    Row& row = *_row;
    row.a = row.b = nullptr;
    const Rigidbody* self = GetComponent<Rigidbody>();
    const Rigidbody* other = _connectedBody.Get();
    if (!self || !other || self == other || !self->bulletBody() || !other->bulletBody()) return;
    if (!self->enabled() || !other->enabled()) return;
    row.a = self->bulletBody();
    row.b = other->bulletBody();
    // Bullet's poses are the transforms' at this point (the world has just written them).
    row.pivotA =
        row.a->getWorldTransform().inverse() * detail::ToBt(transform().TransformPoint(_anchor));
    row.pivotB = row.b->getWorldTransform().inverse() *
                 detail::ToBt(other->transform().TransformPoint(_connectedAnchor));
    const btScalar limit = _maxDistance > 0.0f ? _maxDistance : 0.0f;
    const btScalar force = _maxForce > 0.0f ? _maxForce : SIMD_INFINITY;
    row.constraint.emplace(*row.a, *row.b, row.pivotA, row.pivotB, limit, force);
    // The same extra passes as the chain's joints, which it works against.
    row.constraint->setOverrideNumSolverIterations(40);
    dynamics.addConstraint(&*row.constraint, !_enableCollision);
    row.a->activate(true);
    row.b->activate(true);
}

void DistanceLimit::AfterStep(btDiscreteDynamicsWorld& dynamics) {
    Row& row = *_row;
    if (!row.constraint) return;
    dynamics.removeConstraint(&*row.constraint);
    row.constraint.reset();
    btRigidBody& a = *row.a;
    btRigidBody& b = *row.b;
    // The solver works by iterations and leaves a little stretch (a percent or two against a
    // driven body); anything past the tolerance comes out here: both bodies are moved towards
    // each other by their shares, and the parting part of their velocities goes. This ignores
    // contacts, so it is kept for what the solver could not hold.
    const btScalar limit = (_maxDistance > 0.0f ? _maxDistance : 0.0f) * (1 + Tolerance);
    for (int pass = 0; pass < 3; ++pass) {
        const btVector3 pa = a.getWorldTransform() * row.pivotA;
        const btVector3 pb = b.getWorldTransform() * row.pivotB;
        const btVector3 d = pb - pa;
        const btScalar length = d.length();
        if (length <= limit || length <= SIMD_EPSILON) break;
        const btVector3 n = d / length;
        const btScalar wa = Share(a, n);
        const btScalar wb = Share(b, n);
        if (wa + wb <= 0) break;
        const btScalar p = (length - limit) / (wa + wb);
        const btScalar parting = n.dot(b.getLinearVelocity() - a.getLinearVelocity());
        const btScalar j = parting > 0 ? parting / (wa + wb) : 0;
        for (auto [body, sign] : {std::pair<btRigidBody*, btScalar>{&a, 1}, {&b, -1}}) {
            if (body->isStaticOrKinematicObject()) continue;
            const btVector3 along = body->getLinearFactor() * n * (body->getInvMass() * sign);
            btTransform pose = body->getWorldTransform();
            pose.setOrigin(pose.getOrigin() + along * p);
            body->setWorldTransform(pose);
            body->setInterpolationWorldTransform(pose);
            body->setLinearVelocity(body->getLinearVelocity() + along * j);
        }
    }
}

}  // namespace engine
