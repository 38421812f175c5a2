#include "engine/view/Rendering.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ProcessState.h"
#include "engine/view/UI.h"

namespace engine {

const MeshHandle& MeshFilter::sharedMesh() const {
    if (_mesh) return _mesh;
    // Content may change the primitive after construction, so the cache checks its type.
    if (!_primitiveMesh || _cachedPrimitive != _primitive) {
        _primitiveMesh = Mesh::Primitive(_primitive);
        _cachedPrimitive = _primitive;
    }
    return _primitiveMesh;
}

void MeshFilter::SetPrimitive(PrimitiveType type) {
    _primitive = type;
    // sharedMesh() prefers _mesh, so the new primitive would stay hidden if this were kept.
    _mesh.reset();
}

void MeshRenderer::SetColor(const Color& c) {
    if (_materials.empty()) _materials.emplace_back();
    _materials[0].color = c;
}

void MeshRenderer::SetTint(const Color& tint, float amount) {
    _tint = tint;
    _tintAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

void MeshRenderer::SetFade(float opacity) {
    _fade = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
}

Color MeshRenderer::drawColor() const {
    Color c = color();
    if (_tintAmount > 0.0f) {
        c.r += (_tint.r - c.r) * _tintAmount;
        c.g += (_tint.g - c.g) * _tintAmount;
        c.b += (_tint.b - c.b) * _tintAmount;
    }
    c.a *= _fade;
    return c;
}

namespace {
struct Published {
    ObjPtr<Camera> main;  // the last enabled camera tagged "MainCamera"
    ObjPtr<Camera> last;  // the last enabled camera
};
Published& Cameras() {
    return ProcessWide<Published>();
}
}  // namespace

Camera* Camera::Main() {
    if (Camera* c = Cameras().main.Get(); c && c->isActiveAndEnabled()) return c;
    if (Camera* c = Cameras().last.Get(); c && c->isActiveAndEnabled()) return c;
    World* w = World::CurrentOrNull();
    return w ? w->FindObjectOfType<Camera>() : nullptr;
}

void Camera::SetClipPlanes(float nearClip, float farClip) {
    _nearClip = nearClip;
    _farClip = farClip;
}

void Camera::OnEnable() {
    Cameras().last = this;
    if (CompareTag("MainCamera")) Cameras().main = this;
}

void Camera::OnDisable() {
    if (Cameras().main == this) Cameras().main.Reset();
    if (Cameras().last == this) Cameras().last.Reset();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(_fieldOfView * Deg2Rad, aspect, _nearClip, _farClip);
}

Vec3 Camera::WorldToCanvas(const Vec3& world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    const Vec4 clip = ProjectionMatrix(CanvasReferenceSize.x / CanvasReferenceSize.y) * view;
    if (!(clip.w > 1e-6f)) return Vec3(0.0f, 0.0f, view.z);
    const Vec2 ndc = Vec2(clip) / clip.w;
    return Vec3((ndc + 1.0f) * 0.5f * CanvasReferenceSize, view.z);
}

}  // namespace engine
