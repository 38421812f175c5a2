/*
 * Supplies the mesh, colour and camera matrices that drawing reads. MeshFilter prefers a generated
 * mesh and otherwise creates its primitive on first use. Cameras record themselves in two shared
 * handles when enabled, and Camera::Main tries those before searching the current world.
 */
#include "engine/view/Rendering.h"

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

namespace {
ObjPtr<Camera> g_mainCamera;
ObjPtr<Camera> g_lastCamera;
}  // namespace

Camera* Camera::Main() {
    if (Camera* c = g_mainCamera.Get(); c && c->isActiveAndEnabled()) return c;
    if (Camera* c = g_lastCamera.Get(); c && c->isActiveAndEnabled()) return c;
    World* w = World::CurrentOrNull();
    return w ? w->FindObjectOfType<Camera>() : nullptr;
}

void Camera::SetClipPlanes(float nearClip, float farClip) {
    _nearClip = nearClip;
    _farClip = farClip;
}

void Camera::OnEnable() {
    g_lastCamera = this;
    // The tag is read only here, so tagging a camera that is already enabled does not make it the
    // main one until it is enabled again.
    if (CompareTag("MainCamera")) g_mainCamera = this;
}

void Camera::OnDisable() {
    if (g_mainCamera == this) g_mainCamera.Reset();
    if (g_lastCamera == this) g_lastCamera.Reset();
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const Vec3 eye = t.position();
    return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(_fieldOfView * Deg2Rad, aspect, _nearClip, _farClip);
}

}  // namespace engine
