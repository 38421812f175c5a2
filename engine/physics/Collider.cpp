#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using detail::ToBt;

namespace {

constexpr float MinSize = 1e-4f;

struct Installed {
    MeshCollider::MeshSource source;
};
MeshCollider::MeshSource& DefaultMeshSource() {
    return ProcessWide<Installed>().source;
}

}  // namespace

Collider::Collider() = default;

Collider::Collider(const Collider& o) : Component(o) {
    CopyFields(o, *this);
}

Collider::~Collider() {
    if (_world) _world->UnregisterCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld* w = world().GetSystem<PhysicsWorld>();
    if (!w) {
        Log::ProblemOnce("{} on '{}': the world has no PhysicsWorld; it will not collide",
                         typeInfo().name, name());
        return;
    }
    w->RegisterCollider(*this);
}

void Collider::OnDisable() {
    if (_world) _world->UnregisterCollider(*this);
}

void Collider::SettingsChanged() {
    if (_world) _world->RefreshCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    SettingsChanged();
}

void Collider::SetCenter(const Vec3& c) {
    _center = c;
    SettingsChanged();
}

// The cached body counts only once the collider is registered and no longer pending. Before that,
// the search starts at the collider's own object and climbs, skipping bodies that have no Bullet
// body yet.
Rigidbody* Collider::attachedRigidbody() const {
    if (_registered && !_pending) return _attached;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->sceneObject().GetComponent<Rigidbody>(); rb && rb->bulletBody())
            return rb;
    return nullptr;
}

void BoxCollider::SetSize(const Vec3& s) {
    _size = s;
    SettingsChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale) const {
    // Bullet takes half extents: size 1 at scale (2, -4, 0) gives (1, 2, 0.0001), so a flat box
    // keeps some thickness.
    const Vec3 half = glm::max(glm::abs(_size * scale) * 0.5f, Vec3(MinSize));
    return std::make_unique<btBoxShape>(ToBt(half));
}

void SphereCollider::SetRadius(float r) {
    _radius = r;
    SettingsChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale) const {
    const Vec3 s = glm::abs(scale);
    // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    return std::make_unique<btSphereShape>(
        std::max(std::abs(_radius) * std::max({s.x, s.y, s.z}), MinSize));
}

void CapsuleCollider::SetRadius(float r) {
    _radius = r;
    SettingsChanged();
}
void CapsuleCollider::SetHeight(float h) {
    _height = h;
    SettingsChanged();
}
void CapsuleCollider::SetDirection(CapsuleDirection d) {
    _direction = d;
    SettingsChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale) const {
    const Vec3 s = glm::abs(scale);
    const int axis = std::clamp(static_cast<int>(_direction), 0, 2);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Radius 0.5 and height 2 along y at scale 1 leave 1 between the cap centres. At scale (3, 1,
    // 1) the radius is 1.5 and 2 - 3 is clamped to 0, which leaves a sphere.
    const float r = std::max(std::abs(_radius) * across, MinSize);
    // Bullet's height is the distance between the cap centres.
    const float between = std::max(std::abs(_height) * along - 2.0f * r, 0.0f);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, between);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, between);
        default:
            return std::make_unique<btCapsuleShape>(r, between);
    }
}

void MeshCollider::SetMesh(MeshHandle mesh) {
    _mesh = std::move(mesh);
    SettingsChanged();
}

void MeshCollider::SetMeshSource(MeshSource source) {
    DefaultMeshSource() = std::move(source);
}

void MeshCollider::OnEnable() {
    // Must come before the base call, which registers the collider. A mesh found here is kept, so
    // later enables don't ask again.
    if (!_mesh && DefaultMeshSource()) _mesh = DefaultMeshSource()(sceneObject());
    Collider::OnEnable();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale) const {
    // Callers must expect null when there is no mesh or it has no vertices.
    if (!_mesh || _mesh->positions.empty()) return nullptr;
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& p : _mesh->positions)
        hull->addPoint(ToBt(p * scale), false);
    // Adding points with false skips the bounds update for each one, so the bounds are computed
    // once here.
    hull->recalcLocalAabb();
    // Fewer points make faster contacts; Bullet's hull computer keeps only the hull's corners.
    if (hull->getNumPoints() > 32) hull->optimizeConvexHull();
    hull->setMargin(0.01f);  // a hull's margin lies outside its points
    return hull;
}

SceneObject& Collision::sceneObject() const {
    return collider->sceneObject();
}
Transform& Collision::transform() const {
    return collider->transform();
}
Rigidbody* RaycastHit::rigidbody() const {
    // Null without a collider, while the two accessors below need one.
    return collider ? collider->attachedRigidbody() : nullptr;
}
SceneObject& RaycastHit::sceneObject() const {
    return collider->sceneObject();
}
Transform& RaycastHit::transform() const {
    return collider->transform();
}

}  // namespace engine
