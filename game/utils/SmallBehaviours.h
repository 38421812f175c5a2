#pragma once

// Small general-purpose pieces a scene can use as they are.

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/Rendering.h"

namespace game {

// Whether the application has begun to quit.
class ApplicationExt {
public:
    static bool Quitting();
    // Once per run, before the first scene loads (the game's type registration calls it).
    static void GameInit();
};

// Keeps its scene object (its whole tree) across scene loads.
class KeepAcrossScenes : public engine::Component {
protected:
    void Create() override { sceneObject().MarkSurviveSceneLoads(); }
};

// Publishes a camera as the game's main camera. The object carries the camera: one is added
// when it has none.
class MainCamera : public engine::Component {
public:
    // The published camera; never cleared, empty once that camera is destroyed.
    static engine::Camera* Camera() { return camera.Get(); }

    void Fields(engine::FieldVisitor& f) { f("cam", cam); }

protected:
    void Create() override;

private:
    engine::ObjPtr<engine::Camera> cam;
    static inline engine::ObjPtr<engine::Camera> camera;
};

// Turns its transform by `eulers` degrees in local space at every physics step, whatever the
// step's length.
class RotatorPhysicsStep : public engine::Component {
public:
    engine::Vec3 eulers{0.0f};

    void Fields(engine::FieldVisitor& f) { f("eulers", eulers); }

protected:
    void PhysicsStep() override { transform().Rotate(eulers, engine::Space::Self); }
};

// Changes the uniform local scale smoothly (linearly over `duration`) to a target. Idle while
// disabled, which it is when added; SetTargetScale enables it and it disables itself on arrival.
class ScalerSmooth : public engine::Component {
public:
    static constexpr float MinDuration = 0.0001f;

    ScalerSmooth() { SetEnabled(false); }

    void Fields(engine::FieldVisitor& f) { f("duration", duration); }

    // A target within 0.01 of the present one is ignored.
    void SetTargetScale(float value);
    void SetDuration(float seconds) { duration = seconds < MinDuration ? MinDuration : seconds; }
    engine::Vec3 Target() const { return target; }

protected:
    void Update() override;

private:
    float duration = 0.25f;
    engine::Vec3 currentScale{0.0f};
    engine::Vec3 target{0.0f};
    float t = 0.0f;
};

}  // namespace game
