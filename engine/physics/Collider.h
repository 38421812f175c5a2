#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/Fields.h"
#include "engine/physics/Registry.h"
#include "engine/view/Mesh.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Collider;

namespace detail {
// What the physics world knows about one Bullet collision object; its user pointer.
struct PhysicsObjectInfo {
    Collider* collider = nullptr;  // set on a collider's own object (static or trigger)
    Rigidbody* body = nullptr;     // the rigid body it moves with, if any
    uint32_t layers = 0;           // bit set of the layers of its colliders
    bool trigger = false;
    bool dynamic = false;  // a non-kinematic rigid body
    bool hasShape = true;  // false for a rigid body without solid colliders
    bool heard = false;    // one of its colliders has someone to tell of its contacts
};
}  // namespace detail

// Base of the collider shapes. A collider belongs to the nearest enabled Rigidbody on its own
// object or an ancestor and then moves with it (solid colliders join its compound shape,
// triggers follow it); without one it is static and follows its transform when that moves.
class Collider : public Component {
public:
    Collider();
    // Clones copy the declared fields only; the Bullet state is built when the clone is enabled.
    Collider(const Collider& other);
    ~Collider() override;

    void Fields(FieldVisitor& f) {
        f("_isTrigger", _isTrigger);
        f("_center", _center);
    }

    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the collider's local space.
    Vec3 center() const { return _center; }
    void SetCenter(const Vec3& c);

    // The rigid body this collider moves with (nearest enabled one in its ancestors).
    Rigidbody* attachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // The shape in Bullet terms for a world scale of `scale`, centred on the origin.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const = 0;
    // A setting changed: the Bullet state is rebuilt before the next step or query.
    void SettingsChanged();

private:
    friend class PhysicsWorld;

    bool _isTrigger = false;
    Vec3 _center{0.0f};

    // The physics world's record of this collider (never copied). PhysicsWorld owns every field
    // below: only it writes them (register, attach, detach, the per-step sync). The collider
    // reads _world to report changes, and _registered, _pending and _attached to answer
    // attachedRigidbody(); Rigidbody and the joints never touch them.
    PhysicsWorld* _world = nullptr;
    Transform* _transform = nullptr;  // its object's, read every step without a detour
    bool _registered = false;
    bool _pending = false;  // waits to be attached to a body or made static
    uint32_t _serial = 0;   // new on every enable: contact pairs of an earlier life never match
    Rigidbody* _attached = nullptr;  // the body whose compound or triggers list holds it
    bool _inCompound = false;
    bool _heard = false;  // its object or its body's holds a contact listener
    std::unique_ptr<btCollisionShape> _shape;
    Vec3 _shapeScale{0.0f};
    std::unique_ptr<btCollisionObject> _object;  // own Bullet object: static or trigger
    detail::PhysicsObjectInfo _info;             // _object's user pointer
    uint32_t _seenVersion = 0;
    int _seenLayer = 0;
    detail::RegistrySlot _colliderSlot, _pendingSlot;
};

class BoxCollider final : public Collider {
public:
    void Fields(FieldVisitor& f) {
        Collider::Fields(f);
        f("_size", _size);
    }
    Vec3 size() const { return _size; }
    void SetSize(const Vec3& s);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

private:
    Vec3 _size{1.0f};
};

class SphereCollider final : public Collider {
public:
    void Fields(FieldVisitor& f) {
        Collider::Fields(f);
        f("_radius", _radius);
    }
    float radius() const { return _radius; }
    void SetRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

private:
    float _radius = 0.5f;
};

enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };
template <>
struct EnumNames<CapsuleDirection> {
    static constexpr std::pair<const char*, int> values[] = {{"X", 0}, {"Y", 1}, {"Z", 2}};
};

// A capsule along one local axis; `height` is the full length including both caps.
class CapsuleCollider final : public Collider {
public:
    void Fields(FieldVisitor& f) {
        Collider::Fields(f);
        f("_radius", _radius);
        f("_height", _height);
        f("_direction", _direction);
    }
    float radius() const { return _radius; }
    void SetRadius(float r);
    float height() const { return _height; }
    void SetHeight(float h);
    CapsuleDirection direction() const { return _direction; }
    void SetDirection(CapsuleDirection d);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    CapsuleDirection _direction = CapsuleDirection::Y;
};

// The convex hull of a mesh's vertices. The mesh is given with SetMesh, or, when none was
// given, asked of the mesh source at enable time (the view module installs one that reads the
// object's mesh filter). Without a mesh the collider takes no part in the world.
class MeshCollider final : public Collider {
public:
    using MeshSource = std::function<MeshHandle(const SceneObject&)>;

    const MeshHandle& mesh() const { return _mesh; }
    void SetMesh(MeshHandle mesh);
    static void SetMeshSource(MeshSource source);

protected:
    void OnEnable() override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale) const override;

private:
    MeshHandle _mesh;
};

}  // namespace engine
