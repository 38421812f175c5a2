#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

float SafeInverse(float s) {
    // An axis scaled to zero cannot be inverted; 0 stands in so that no division by zero spreads
    // into the results.
    return s == 0.0f ? 0.0f : 1.0f / s;
}
Vec3 SafeDivide(const Vec3& v, const Vec3& s) {
    return Vec3(v.x * SafeInverse(s.x), v.y * SafeInverse(s.y), v.z * SafeInverse(s.z));
}

}  // namespace

void Transform::MarkDirty() {
    // A dirty transform's descendants are dirty already: only a clean one needs the walk.
    if (_dirty) return;
    _dirty = true;
    // Grows once per change from clean to dirty. Two moves with no read between them count as one,
    // so a reader must fetch the placement for later moves to show.
    ++_version;
    for (Transform* c : _children)
        c->MarkDirty();
}

void Transform::UpdateWorld() const {
    if (!_dirty) return;
    Mat4 local = glm::translate(Mat4(1.0f), _local.position) * glm::mat4_cast(_local.rotation) *
                 glm::scale(Mat4(1.0f), _local.scale);
    if (_parent) {
        _parent->UpdateWorld();
        _world = _parent->_world * local;
        _worldRotation = glm::normalize(_parent->_worldRotation * _local.rotation);
        _worldScale = _parent->_worldScale * _local.scale;
    } else {
        _world = local;
        _worldRotation = glm::normalize(_local.rotation);
        _worldScale = _local.scale;
    }
    _dirty = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
    _local.position = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quat& q) {
    _local.rotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vec3& s) {
    _local.scale = s;
    MarkDirty();
}

Vec3 Transform::position() const {
    UpdateWorld();
    return Vec3(_world[3]);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}

Vec3 Transform::lossyScale() const {
    UpdateWorld();
    return _worldScale;
}

const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return _world;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    Vec3 inParent = _parent ? _parent->InverseTransformPoint(p) : p;
    return SafeDivide(glm::inverse(_local.rotation) * (inParent - _local.position), _local.scale);
}

Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}

Vec3 Transform::TransformVector(const Vec3& v) const {
    // w = 0 leaves out the translation, as v is an offset and not a point.
    return Vec3(localToWorldMatrix() * Vec4(v, 0.0f));
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    Vec3 inParent = _parent ? _parent->InverseTransformVector(v) : v;
    return SafeDivide(glm::inverse(_local.rotation) * inParent, _local.scale);
}

void Transform::Translate(const Vec3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Quat r = EulerToQuat(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(_local.rotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
    Quat r = AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(_local.rotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = AngleAxis(degrees, axis);
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (glm::length(dir) < 1e-9f) return;
    SetRotation(LookRotation(dir, worldUp));
}

std::vector<Transform*>& Transform::SiblingList() {
    return _parent ? _parent->_children : sceneObject().world()._roots;
}

}  // namespace engine

namespace engine {

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == _parent) return;
    SceneObject& self = sceneObject();
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Problem("SetParent: '{}' cannot become a child of its own descendant '{}'",
                     self.name(), newParent->sceneObject().name());
        return;
    }
    if (self._destroying) return;
    RUBBLE_ASSERT(!newParent || newParent->sceneObject()._world == self._world,
                  "an object moved under a parent of another world");
    Vec3 wp{}, ws{};
    Quat wr{};
    if (keepWorld) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    auto& oldList = SiblingList();
    oldList.erase(std::find(oldList.begin(), oldList.end(), this));
    _parent = newParent;
    SiblingList().push_back(this);
    MarkDirty();
    if (keepWorld) {
        SetPosition(wp);
        SetRotation(wr);
        SetLocalScale(SafeDivide(ws, newParent ? newParent->lossyScale() : Vec3(1.0f)));
    }
    World::ActivationBatch batch(self.world());
    self.world().RefreshActivation(self);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty steps are skipped, so "a//b" equals "a/b"; an empty path returns this transform.
        if (step.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : at->_children) {
            if (c->sceneObject().name() == step) {
                // The first child of that name is taken; if a later step fails, its namesakes are
                // not tried.
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    auto& list = const_cast<Transform*>(this)->SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    auto it = std::find(list.begin(), list.end(), this);
    list.erase(it);
    // Clamped after the removal, so the index counts the list without this entry: moving A to 2 in
    // A, B, C gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
