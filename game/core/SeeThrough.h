#pragma once

#include <array>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Rendering.h"

namespace game {

// Keeps the vehicle in sight. Every frame, once the camera has moved, a sphere swept from the
// main camera to the vehicle finds what stands in between (buildings, parts, obstacles, the
// base); their meshes fade to see-through while they are in the way and back once they are not.
// The faded meshes are kept in a fixed table, so a frame allocates nothing.
class SeeThrough final : public engine::Component {
public:
    // After the camera brain has placed the camera for this frame.
    static constexpr int ExecutionOrder = 10100;
    static constexpr int MaxFaded = 48;

    void Fields(engine::FieldVisitor& f) {
        f("_opacity", _opacity);
        f("_fadeSeconds", _fadeSeconds);
        f("_radius", _radius);
    }

    // Meshes faded or fading back now.
    int fadedCount() const { return _count; }

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Faded {
        engine::ObjPtr<engine::MeshRenderer> renderer;
        float fade = 1.0f;
        bool inTheWay = false;
    };

    void MarkInTheWay(engine::Transform& t, int depth);
    void Fade(float dt);

    float _opacity = 0.28f;     // of what stands in the way
    float _fadeSeconds = 0.2f;  // from opaque to see-through and back
    float _radius = 0.6f;       // of the swept sphere: about the vehicle's half width
    std::array<Faded, MaxFaded> _faded{};
    int _count = 0;
};

}  // namespace game
