#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/physics/Collider.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class PhysicsWorld;
class BallJoint;

// Per-axis freezes of a rigid body, combinable as bits.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class ForceMode {
    Force,           // continuous, mass-dependent: applied over the next physics step
    Acceleration,    // continuous, ignores mass
    Impulse,         // instant, mass-dependent
    VelocityChange,  // instant, ignores mass
};

// A body simulated by Bullet. Its pose is its scene object's world position and rotation (the
// centre of mass sits at the pivot); the colliders below it form its shape. Kinematic bodies
// follow their transform and push dynamic ones; dynamic bodies write their pose back after
// every physics step.
class Rigidbody final : public Component {
public:
    Rigidbody();
    // Clones copy the declared fields only.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // _constraints is the bit set of RigidbodyConstraints.
    void Fields(FieldVisitor& f) {
        f("_mass", _mass);
        f("_drag", _drag);
        f("_angularDrag", _angularDrag);
        f("_useGravity", _useGravity);
        f("_isKinematic", _isKinematic);
        f("_constraints", _constraints);
    }

    float mass() const { return _mass; }
    // Values below 1e-4 are raised to it.
    void SetMass(float mass);
    // Linear drag: velocity shrinks by 1 / (1 + drag x dt) per step.
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const {
        return static_cast<RigidbodyConstraints>(_constraints);
    }
    // Frozen axes lose their velocity at once and stay where they are.
    void SetConstraints(RigidbodyConstraints c);

    // World-space linear velocity and angular velocity (radians per second). Setting either
    // wakes the body.
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);

    // The body's pose in the simulation.
    Vec3 position() const;
    Quat rotation() const;
    // Moves a kinematic body (it pushes what it meets on the way) or teleports a dynamic one.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& q);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    // The Bullet body while the component is enabled, else nullptr.
    btRigidBody* bulletBody() const { return _body.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    void ApplySettings();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    int _constraints = 0;

    // The physics world's record of this body (never copied). PhysicsWorld owns every field
    // below: only it writes them (register, rebuild, attach and detach of colliders, making and
    // breaking joints, the per-step sync). The body reads _world and drives _body for its
    // settings, forces and moves, and keeps _info.dynamic in step with its kinematic flag;
    // colliders and joints reach none of them.
    PhysicsWorld* _world = nullptr;
    Transform* _transform = nullptr;  // its object's, read every step without a detour
    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCompoundShape> _compound;
    std::vector<Collider*> _solids;    // in compound child order
    std::vector<Collider*> _triggers;  // own Bullet objects that follow the body
    std::vector<BallJoint*> _joints;   // joints whose constraint uses this body
    detail::PhysicsObjectInfo _info;   // _body's user pointer
    bool _shapeDirty = false;          // listed in the world's bodies to rebuild
    bool _inWorld = false;
    uint64_t _serial = 0;  // registration order
    uint32_t _seenVersion = 0;
    int _seenLayer = 0;
    Vec3 _stepStartVelocity{0.0f};
    detail::RegistrySlot _bodySlot, _dirtySlot;
};

}  // namespace engine
