#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };

// Placement of a scene object in its parent's space, with cached world placement. Every scene
// object has exactly one, created with it.
class Transform final : public Component {
public:
    Transform() { _receivesLifecycle = false; }
    // Made with its object; a clone's transform takes over the placement (World::Instantiate).
    Transform(const Transform&) = delete;

    Vec3 localPosition() const { return _local.position; }
    Quat localRotation() const { return _local.rotation; }
    Vec3 localScale() const { return _local.scale; }
    Vec3 localEulerAngles() const { return QuatToEuler(_local.rotation); }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    // World scale, ignoring any shear from rotated, non-uniformly scaled parents.
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    const Mat4& localToWorldMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;
    Vec3 InverseTransformVector(const Vec3& v) const;

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    // Points forward at target, up as close to worldUp as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

    Transform* parent() const { return _parent; }
    // keepWorld: the world placement stays and the local one is recomputed. Refused (with a log
    // error) when it would make the object its own ancestor.
    void SetParent(Transform* parent, bool keepWorld = true);
    Transform& root();
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    // Path of child names separated by '/', each step among direct children.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    // Grows whenever the world placement changes (also through an ancestor) or the object's layer
    // changes. Readers that mirror the placement (physics) compare it after reading the placement.
    uint32_t changeVersion() const { return _version; }
    // For loops over many transforms that only compare versions.
    void PrefetchVersion() const { __builtin_prefetch(&_version); }

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();
    void UpdateWorld() const;
    std::vector<Transform*>& SiblingList();

    // The placement in the parent's space: all a clone takes over.
    struct Placement {
        Vec3 position{0.0f};
        Quat rotation = QuatIdentity();
        Vec3 scale{1.0f};
    };
    Placement _local;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;

    mutable Mat4 _world{1.0f};
    mutable Quat _worldRotation = QuatIdentity();
    mutable Vec3 _worldScale{1.0f};
    mutable bool _dirty = true;
    uint32_t _version = 1;
};

}  // namespace engine
