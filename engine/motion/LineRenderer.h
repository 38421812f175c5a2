#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

// A polyline drawn as a flat ribbon of constant width facing the camera. Points are in world
// space, or in the object's local space when `useWorldSpace` is off.
class LineRenderer final : public Component {
public:
    void Fields(FieldVisitor& f) {
        f("_positions", _positions);
        f("_width", _width);
        f("_color", _color);
        f("_useWorldSpace", _useWorldSpace);
    }

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // New points are at the origin.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (read as the origin), with a log error.
    void SetPosition(int index, const Vec3& p);
    Vec3 GetPosition(int index) const;
    const std::vector<Vec3>& positions() const { return _positions; }
    // The points in world space (applies the transform when not in world space).
    Vec3 WorldPosition(int index) const;

    float width() const { return _width; }
    void SetWidth(float w) { _width = w; }
    Color color() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool useWorldSpace() const { return _useWorldSpace; }
    void SetUseWorldSpace(bool on) { _useWorldSpace = on; }

private:
    std::vector<Vec3> _positions;
    float _width = 0.1f;
    Color _color;
    bool _useWorldSpace = true;
};

}  // namespace engine
