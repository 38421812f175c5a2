#pragma once

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

// The camera's view-projection for a viewport of this aspect (width / height): left-handed,
// looking along the camera's +z with +x to the right of the screen.
Mat4 ViewProjectionOf(const DrawCamera& camera, float aspect);

// The six planes of a view-projection's clip volume, for culling what cannot show.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    // False only when the sphere lies wholly outside one of the planes.
    bool MayShow(const Vec3& centre, float radius) const;

private:
    Vec4 _planes[6];  // xyz inward normal, w offset; a point p is inside when dot(n, p) + w >= 0
};

// A sphere round every point of a mesh in its own space, and the same sphere under a transform
// (its radius grown by the transform's largest axis scale).
struct BoundingSphere {
    Vec3 centre{0.0f};
    float radius = 0.0f;
    static BoundingSphere Of(const Vec3* points, size_t count);
    BoundingSphere Transformed(const Mat4& model) const;
};

}  // namespace engine
