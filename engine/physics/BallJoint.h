#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/physics/Registry.h"

class btPoint2PointConstraint;

namespace engine {

class PhysicsWorld;
class Rigidbody;

// A ball-and-socket joint: the anchor point on this object's rigid body stays on the connected
// body's anchor, or on a fixed world point when no body is connected. Both anchors are in their
// own object's local space (a world point without a connected body). With automatic
// configuration the connected anchor is taken from where the anchor is when the joint is made.
class BallJoint final : public Component {
public:
    BallJoint();
    // Clones copy the declared fields only.
    BallJoint(const BallJoint& other);
    ~BallJoint() override;

    void Fields(FieldVisitor& f) {
        f("_connectedBody", _connectedBody);
        f("_anchor", _anchor);
        f("_connectedAnchor", _connectedAnchor);
        f("_autoConfigureConnectedAnchor", _autoConfigureConnectedAnchor);
        f("_enableCollision", _enableCollision);
    }

    Rigidbody* connectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    Vec3 anchor() const { return _anchor; }
    void SetAnchor(const Vec3& a);
    Vec3 connectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vec3& a);
    bool autoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on);
    // Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool on);

    // Whether the Bullet constraint exists (both bodies present and enabled).
    bool connected() const { return _constraint != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void SettingsChanged();

    ObjPtr<Rigidbody> _connectedBody;
    Vec3 _anchor{0.0f};
    Vec3 _connectedAnchor{0.0f};
    bool _autoConfigureConnectedAnchor = true;
    bool _enableCollision = false;

    // The physics world's record of this joint (never copied). PhysicsWorld owns every field
    // below and alone writes them (register, make, break); the joint reads _world to report
    // changes and _constraint to answer connected(). It also writes _connectedAnchor above when
    // the anchor is configured automatically.
    PhysicsWorld* _world = nullptr;
    bool _registered = false;
    std::unique_ptr<btPoint2PointConstraint> _constraint;
    Rigidbody* _bodyA = nullptr;
    Rigidbody* _bodyB = nullptr;
    detail::RegistrySlot _jointSlot, _pendingSlot;
};

}  // namespace engine
