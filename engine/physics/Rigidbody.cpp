#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Rigidbody::Rigidbody() = default;

Rigidbody::Rigidbody(const Rigidbody& o) : Component(o) {
    CopyFields(o, *this);
}

Rigidbody::~Rigidbody() {
    if (_world) _world->UnregisterBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld* w = world().GetSystem<PhysicsWorld>();
    if (!w) {
        Log::ProblemOnce("Rigidbody on '{}': the world has no PhysicsWorld; it will not move",
                         name());
        return;
    }
    w->RegisterBody(*this);
}

void Rigidbody::OnDisable() {
    if (_world) _world->UnregisterBody(*this);
}

// Pushes the stored settings in an order Bullet depends on: mass before inertia tensor and
// gravity, factors before the velocities they mask. For a dynamic body it also wakes it.
void Rigidbody::ApplySettings() {
    if (!_body) return;
    btRigidBody& b = *_body;
    _info.dynamic = !_isKinematic;
    // Read before anything changes, so the dynamic branch can tell a body just released from
    // kinematic from one that was already dynamic.
    const int flags = b.getCollisionFlags();
    if (_isKinematic) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0.0f, btVector3(0, 0, 0));
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        if (flags & btCollisionObject::CF_KINEMATIC_OBJECT) {
            // Bullet derives a kinematic body's velocity from its moves (a teleport gives a
            // huge one); released, the body starts at rest.
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.setInterpolationLinearVelocity(btVector3(0, 0, 0));
            b.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        }
        b.setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Without a shape Bullet has no inertia to offer; a unit one keeps the body sane.
        btVector3 inertia(_mass, _mass, _mass);
        if (b.getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE)
            b.getCollisionShape()->calculateLocalInertia(_mass, inertia);
        // A nonzero mass also clears the static flag that the kinematic branch's zero mass set, so
        // this must follow the write of the old flags above.
        b.setMassProps(_mass, inertia);
        // Bullet's setActivationState, which activate uses, refuses to leave DISABLE_DEACTIVATION;
        // without the forced change a released body could never sleep.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    // setMassProps changes only the local inverse inertia; this carries it into world space at the
    // current rotation.
    b.updateInertiaTensor();
    if (_useGravity && !_isKinematic) {
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet stores gravity as a force computed from the current mass: at mass 2, -9.81
        // becomes -19.62.
        b.setGravity(ToBt(_world->gravity()));
    } else {
        // The flag keeps Bullet from giving the body the world's gravity when it is added or when
        // that gravity changes.
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    _world->ApplyDamping(*this);
    const auto c = constraints();
    auto axis = [c](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.0f : 1.0f; };
    b.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                axis(RigidbodyConstraints::FreezePositionY),
                                axis(RigidbodyConstraints::FreezePositionZ)));
    b.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                 axis(RigidbodyConstraints::FreezeRotationY),
                                 axis(RigidbodyConstraints::FreezeRotationZ)));
    // The factors scale only later forces and impulses, so speed already present on a frozen axis
    // is removed here: (3, 2, 0) with X frozen becomes (0, 2, 0).
    b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
    b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats zero mass as immovable, so 0 or a negative value is stored as 0.0001.
    _mass = std::max(mass, 1e-4f);
    ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
    _drag = std::max(drag, 0.0f);
    if (_body) _world->ApplyDamping(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(drag, 0.0f);
    if (_body) _world->ApplyDamping(*this);
}

void Rigidbody::SetUseGravity(bool use) {
    _useGravity = use;
    ApplySettings();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // A real change goes through RefreshBody, which re-adds the body to Bullet, so an unchanged
    // value stops here.
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    if (_world) _world->RefreshBody(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    _constraints = static_cast<int>(c);
    ApplySettings();
}

Vec3 Rigidbody::velocity() const {
    return _body ? FromBt(_body->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!_body || _isKinematic) return;
    // Bullet's velocity setter ignores the factor, so frozen axes are masked by hand.
    _body->setLinearVelocity(ToBt(v) * _body->getLinearFactor());
    _body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return _body ? FromBt(_body->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!_body || _isKinematic) return;
    _body->setAngularVelocity(ToBt(w) * _body->getAngularFactor());
    _body->activate(true);
}

// Reads Bullet's pose while there is a body, so a MovePosition shows up here only after the next
// sync.
Vec3 Rigidbody::position() const {
    return _body ? FromBt(_body->getWorldTransform().getOrigin()) : transform().position();
}

Quat Rigidbody::rotation() const {
    return _body ? FromBt(_body->getWorldTransform().getRotation()) : transform().rotation();
}

// The transform is the one place a pose is set from outside; the next sync takes it over.
void Rigidbody::MovePosition(const Vec3& p) {
    transform().SetPosition(p);
}

void Rigidbody::MoveRotation(const Quat& q) {
    transform().SetRotation(q);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!_body || _isKinematic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            _body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass when integrating, so multiplying first cancels it:
            // acceleration 5 at mass 2 is applied as force 10 and yields 5 again.
            _body->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            _body->applyCentralImpulse(f * _mass);
            break;
    }
    _body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vec3& force, ForceMode mode) {
    AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!_body || _isKinematic) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            _body->applyTorque(t);
            break;
        case ForceMode::Impulse:
            _body->applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse tensor gives the world inertia, which cancels Bullet's own
            // multiplication by the inverse, as mass does for linear forces.
            _body->applyTorque(_body->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange:
            _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor());
            break;
    }
    _body->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!_body || _isKinematic) return;
    // Bullet expects the lever arm from the body's origin, not a world point: body at (1, 0, 0)
    // and point (1, 2, 0) give (0, 2, 0).
    const btVector3 rel = ToBt(worldPoint) - _body->getWorldTransform().getOrigin();
    btVector3 f = ToBt(force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= _mass;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        _body->applyForce(f, rel);
    else
        _body->applyImpulse(f, rel);
    _body->activate(true);
}

bool Rigidbody::IsSleeping() const {
    // A body that merely wants to deactivate still counts as awake, and a missing body is not
    // asleep.
    return _body && _body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (_body) _body->activate(true);
}

void Rigidbody::Sleep() {
    if (!_body || _isKinematic) return;
    // Cleared so that the body does not resume its old motion when something wakes it.
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    _body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
