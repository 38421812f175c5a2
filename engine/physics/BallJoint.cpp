#include "engine/physics/BallJoint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

BallJoint::BallJoint() = default;

BallJoint::BallJoint(const BallJoint& o) : Component(o) {
    CopyFields(o, *this);
}

BallJoint::~BallJoint() {
    if (_world) _world->UnregisterJoint(*this);
}

void BallJoint::OnEnable() {
    PhysicsWorld* w = world().GetSystem<PhysicsWorld>();
    if (!w) {
        Log::ProblemOnce("BallJoint on '{}': the world has no PhysicsWorld", name());
        return;
    }
    w->RegisterJoint(*this);
}

void BallJoint::OnDisable() {
    if (_world) _world->UnregisterJoint(*this);
}

bool BallJoint::connected() const {
    return _world && _world->JointConnected(_record);
}

void BallJoint::SettingsChanged() {
    if (_world) _world->RefreshJoint(*this);
}

void BallJoint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    SettingsChanged();
}
void BallJoint::SetAnchor(const Vec3& a) {
    _anchor = a;
    SettingsChanged();
}
void BallJoint::SetConnectedAnchor(const Vec3& a) {
    _connectedAnchor = a;
    // Left on, automatic configuration would take the connected anchor from the joint's pose
    // instead.
    _autoConfigureConnectedAnchor = false;
    SettingsChanged();
}
void BallJoint::SetAutoConfigureConnectedAnchor(bool on) {
    _autoConfigureConnectedAnchor = on;
    SettingsChanged();
}
void BallJoint::SetEnableCollision(bool on) {
    _enableCollision = on;
    SettingsChanged();
}

}  // namespace engine
