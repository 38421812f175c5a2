#include "engine/motion/LineRenderer.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
    // Points below the new count keep their values; a negative count empties the line.
    _positions.resize(static_cast<size_t>(std::max(count, 0)), Vec3(0.0f));
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::ProblemOnce("LineRenderer on '{}': point {} of {} does not exist", name(), index,
                         positionCount());
        return;
    }
    _positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3(0.0f);
    return _positions[static_cast<size_t>(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
    const Vec3 p = GetPosition(index);
    return _useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace engine
