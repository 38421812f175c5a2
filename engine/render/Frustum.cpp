#include "engine/render/Frustum.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mat4 ViewProjectionOf(const DrawCamera& c, float aspect) {
    const float nearClip = std::max(c.nearClip, 1e-4f);
    const float farClip = std::max(c.farClip, nearClip * 2.0f);
    const float fov = std::clamp(c.fieldOfView, 1.0f, 179.0f) * Deg2Rad;
    const Mat4 projection = glm::perspectiveLH_NO(fov, aspect, nearClip, farClip);
    const Mat4 cameraToWorld =
        glm::translate(Mat4(1.0f), c.position) * glm::mat4_cast(glm::normalize(c.rotation));
    return projection * glm::inverse(cameraToWorld);
}

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix: a clip-space point is inside when -w <= x, y, z <= w.
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(Vec3(planes[i]));
        _planes[i] = len > 0.0f ? planes[i] / len : Vec4(0, 0, 0, 1);
    }
}

bool Frustum::MayShow(const Vec3& p, float radius) const {
    // NaN positions compare false and are kept: culling never hides more than it must.
    for (const Vec4& plane : _planes)
        if (glm::dot(Vec3(plane), p) + plane.w < -radius) return false;
    return true;
}

BoundingSphere BoundingSphere::Of(const Vec3* points, size_t count) {
    if (count == 0) return {};
    Vec3 lo = points[0], hi = points[0];
    for (size_t i = 1; i < count; ++i) {
        lo = glm::min(lo, points[i]);
        hi = glm::max(hi, points[i]);
    }
    BoundingSphere s;
    s.centre = 0.5f * (lo + hi);
    float r2 = 0.0f;
    for (size_t i = 0; i < count; ++i)
        r2 = std::max(r2, glm::dot(points[i] - s.centre, points[i] - s.centre));
    s.radius = std::sqrt(r2);
    return s;
}

BoundingSphere BoundingSphere::Transformed(const Mat4& model) const {
    const float scale = std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])),
                                            glm::dot(Vec3(model[1]), Vec3(model[1])),
                                            glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    return {Vec3(model * Vec4(centre, 1.0f)), radius * scale};
}

}  // namespace engine
