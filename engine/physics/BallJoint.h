#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/physics/Registry.h"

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
    bool connected() const;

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

    // Never copied. The joint's Bullet side is a record PhysicsWorld owns, reached through
    // _record; the world alone writes the fields below (register, unregister), and also
    // _connectedAnchor above when the anchor is configured automatically. The joint reads
    // _world and _record to report changes and to answer connected().
    PhysicsWorld* _world = nullptr;
    detail::RecordId _record;
    detail::RegistrySlot _jointSlot, _pendingSlot;
};

}  // namespace engine
