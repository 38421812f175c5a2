#include "engine/render/MeshBatch.h"

#include <glm/gtx/norm.hpp>

#include <algorithm>

#include "engine/render/Shaders.h"

namespace engine {

void MeshBatch::Create() {
    int k = 0;
    for (PrimitiveType type :
         {PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Capsule})
        _coarse[k++] = {Mesh::Primitive(type).get(), Mesh::CoarsePrimitive(type)};
}

void MeshBatch::Clear() {
    _vertices.clear();
    _opaqueVertexCount = 0;
}

// Corners of the triangles whose indices lie inside the vertex array (others would read outside
// it) and that have an area (the poles of a round mesh have none).
void MeshBatch::Corners(const Mesh& mesh, std::vector<MeshVertex>& out) {
    const size_t n = mesh.positions.size();
    out.reserve(mesh.indices.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t* tri = &mesh.indices[t];
        if (tri[0] >= n || tri[1] >= n || tri[2] >= n) continue;
        const Vec3 &a = mesh.positions[tri[0]], &b = mesh.positions[tri[1]],
                   &c = mesh.positions[tri[2]];
        if (glm::length2(glm::cross(b - a, c - a)) == 0.0f) continue;
        for (int k = 0; k < 3; ++k)
            out.push_back({mesh.positions[tri[k]],
                           tri[k] < mesh.normals.size() ? mesh.normals[tri[k]] : Vec3(0, 1, 0)});
    }
}

MeshBatch::CachedMesh& MeshBatch::Cache(const MeshHandle& mesh, uint64_t frame) {
    auto [it, inserted] = _meshes.try_emplace(mesh.get());
    CachedMesh& m = it->second;
    m.lastUsed = frame;
    if (!inserted) return m;
    m.keep = mesh;
    Corners(*mesh, m.corners);
    for (const auto& [fine, coarseMesh] : _coarse)
        if (fine == mesh.get()) Corners(*coarseMesh, m.coarseCorners);
    m.bounds = BoundingSphere::Of(mesh->positions.data(), mesh->positions.size());
    return m;
}

void MeshBatch::EvictUnused(uint64_t frame, uint64_t frames) {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (frame - it->second.lastUsed > frames)
            it = _meshes.erase(it);
        else
            ++it;
    }
}

// Appends a draw's corners placed in the world; a mirroring transform turns the winding inside
// out, so each triangle's last two corners swap.
void MeshBatch::AddCorners(const Visible& v, const MeshDraw& d) {
    const glm::mat3 basis(d.model);
    const Vec3 offset(d.model[3]);
    const glm::mat3 normals = glm::transpose(glm::inverse(basis));
    const Vec4 color = ToVec4(d.color);
    const std::vector<MeshVertex>& corners = *v.corners;
    const size_t base = _vertices.size();
    _vertices.resize(base + corners.size());
    LitVertex* out = _vertices.data() + base;
    for (size_t i = 0; i < corners.size(); ++i)
        out[i] = {basis * corners[i].position + offset, normals * corners[i].normal, color};
    if (v.mirrored)
        for (size_t i = 0; i + 2 < corners.size(); i += 3)
            std::swap(out[i + 1], out[i + 2]);
}

void MeshBatch::Build(const DrawList& list, const Mat4& viewProjection, float pixelsPerUnit,
                      uint64_t frame) {
    Clear();
    if (list.meshes.empty()) return;
    const Frustum frustum(viewProjection);
    const Vec3 eye = list.camera.position;
    _opaque.clear();
    _transparent.clear();
    const Mesh* lastKey = nullptr;
    CachedMesh* last = nullptr;
    for (uint32_t i = 0; i < list.meshes.size(); ++i) {
        const MeshDraw& d = list.meshes[i];
        if (!d.mesh) continue;
        if (d.mesh.get() != lastKey) {
            last = &Cache(d.mesh, frame);
            lastKey = d.mesh.get();
        }
        if (last->corners.empty()) continue;
        const BoundingSphere b = last->bounds.Transformed(d.model);
        if (!frustum.MayShow(b.centre, b.radius)) continue;
        const float distance2 = glm::distance2(Vec3(d.model[3]), eye);
        const std::vector<MeshVertex>* corners = &last->corners;
        if (!last->coarseCorners.empty()) {
            const float away = glm::distance(b.centre, eye);
            if (away > b.radius && b.radius * pixelsPerUnit < CoarseBelowPixels * away)
                corners = &last->coarseCorners;
        }
        const Visible v{corners, glm::determinant(glm::mat3(d.model)) < 0.0f, distance2, i};
        (d.color.a < 0.999f ? _transparent : _opaque).push_back(v);
    }
    std::sort(_opaque.begin(), _opaque.end(), [](const Visible& a, const Visible& b) {
        if (a.distance2 != b.distance2) return a.distance2 < b.distance2;
        return a.draw < b.draw;
    });
    // Blended after the opaque ones, without writing depth.
    std::sort(_transparent.begin(), _transparent.end(), [](const Visible& a, const Visible& b) {
        if (a.distance2 != b.distance2) return a.distance2 > b.distance2;
        return a.draw < b.draw;
    });
    for (const Visible& v : _opaque)
        AddCorners(v, list.meshes[v.draw]);
    _opaqueVertexCount = _vertices.size();
    for (const Visible& v : _transparent)
        AddCorners(v, list.meshes[v.draw]);
}

void MeshBatch::Draw(const DrawList& list, const Shaders& shaders, GLuint vertexArray,
                     const Mat4& viewProjection, size_t first) const {
    if (_vertices.empty()) return;
    glUseProgram(shaders.lit);
    glUniformMatrix4fv(shaders.litViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    const Vec3 toLight = -glm::normalize(list.light.direction);
    const float k = list.light.intensity;
    glUniform3f(shaders.litToLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(shaders.litLightColor, list.light.color.r * k, list.light.color.g * k,
                list.light.color.b * k);
    glUniform3f(shaders.litAmbient, list.light.ambient.r, list.light.ambient.g,
                list.light.ambient.b);
    glBindVertexArray(vertexArray);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (_opaqueVertexCount > 0)
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first),
                     static_cast<GLsizei>(_opaqueVertexCount));
    if (_vertices.size() > _opaqueVertexCount) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first + _opaqueVertexCount),
                     static_cast<GLsizei>(_vertices.size() - _opaqueVertexCount));
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
}

}  // namespace engine
