#pragma once

// What the renderer draws: meshes with materials and the camera it looks through. These are plain
// data components; the renderer (engine/render) reads them every frame and never writes them.

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Mesh.h"

namespace engine {

template <>
struct EnumNames<PrimitiveType> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Box", 0}, {"Sphere", 1}, {"Cylinder", 2}, {"Capsule", 3}, {"Plane", 4}};
};

// Colour is linear RGBA; the one lit shader multiplies it with the light.
struct Material {
    Color color;
    void Fields(FieldVisitor& f) { f("_color", color); }
};

// Holds the mesh of its object: a unit primitive named in content, or a mesh generated in code
// (which wins over the primitive once set).
class MeshFilter final : public Component {
public:
    void Fields(FieldVisitor& f) { f("_primitive", _primitive); }

    // Never null: falls back to the primitive.
    const MeshHandle& sharedMesh() const;
    const Mesh& mesh() const { return *sharedMesh(); }
    void SetMesh(MeshHandle mesh) { _mesh = std::move(mesh); }
    PrimitiveType primitive() const { return _primitive; }
    void SetPrimitive(PrimitiveType type);

private:
    PrimitiveType _primitive = PrimitiveType::Box;
    MeshHandle _mesh;                   // generated mesh, if any
    mutable MeshHandle _primitiveMesh;  // cached unit primitive
    mutable PrimitiveType _cachedPrimitive = PrimitiveType::Box;
};

// Draws the object's MeshFilter with its materials while it is active and enabled. Sub-mesh i
// uses material i; a mesh has one sub-mesh, so material 0 is the one that shows.
//
// Two passing looks over the materials, set by whoever wants them shown and never stored in
// content: a tint mixed into the colour (a flash), and a fade that scales its opacity
// (see-through).
class MeshRenderer final : public Component {
public:
    void Fields(FieldVisitor& f) { f("_materials", _materials); }

    std::vector<Material>& materials() { return _materials; }
    const std::vector<Material>& materials() const { return _materials; }
    // Material 0, or white when there is none.
    Color color() const { return _materials.empty() ? Color{} : _materials[0].color; }
    void SetColor(const Color& c);

    // Mixes `tint` into the colour by `amount` (0: none, 1: the tint alone; clamped).
    void SetTint(const Color& tint, float amount);
    float tintAmount() const { return _tintAmount; }
    // Scales the drawn opacity (1: as the material says, 0: unseen; clamped).
    void SetFade(float opacity);
    float fade() const { return _fade; }
    // The colour drawn: material 0 with the tint and the fade applied.
    Color drawColor() const;

private:
    std::vector<Material> _materials{Material{}};
    Color _tint;
    float _tintAmount = 0.0f;
    float _fade = 1.0f;
};

// A perspective camera. The renderer looks through Camera::Main(): the most recently enabled
// camera tagged "MainCamera", else the most recently enabled camera.
class Camera : public Component {
public:
    void Fields(FieldVisitor& f) {
        f("_fieldOfView", _fieldOfView);
        f("_nearClip", _nearClip);
        f("_farClip", _farClip);
        f("_clearColor", _clearColor);
    }

    static Camera* Main();

    float fieldOfView() const { return _fieldOfView; }  // vertical, degrees
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float nearClip() const { return _nearClip; }
    float farClip() const { return _farClip; }
    void SetClipPlanes(float nearClip, float farClip);
    Color clearColor() const { return _clearColor; }
    void SetClearColor(const Color& c) { _clearColor = c; }

    // Left-handed view along the transform's +z (+x shows on the right), GL clip depth -1..1.
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Where a world point shows on the UI canvas (canvas units; the view is letterboxed to the
    // canvas), and in z its distance in front of the camera: at or below 0 it is behind.
    Vec3 WorldToCanvas(const Vec3& world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _fieldOfView = 60.0f;
    float _nearClip = 0.3f;
    float _farClip = 1000.0f;
    Color _clearColor{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace engine
