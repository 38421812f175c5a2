#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/VirtualCamera.h"

namespace game {

class BaseTriggerZone;

// Switches between the follow camera and the base camera as the vehicle enters and leaves the
// base zone, and ends the wrecking ball's shakes. Only the main camera shakes: a shake while
// the base camera is live runs its course unseen.
class CameraManager final : public engine::Component {
public:
    // Sets the main camera's noise gain to `intensity` for `time` seconds of frame time: full
    // strength until the timer runs out, then none. A new shake restarts both.
    void CameraShake(float intensity, float time);
    float shakeTimer() const { return _shakeTimer; }
    // The main camera's noise stage, whose amplitude gain is the shake strength; null until
    // scene start or without a main virtual camera.
    engine::CameraNoise* MainCameraPerlin() const;

    // Watches an island sliding in for `seconds`: a camera over the vehicle turns with the
    // island as it comes (the picture never stands still while the base is shut), and the
    // cameras of the vehicle take over again when it has arrived.
    void WatchArrivingIsland(engine::Transform& island, float seconds);

    void Fields(engine::FieldVisitor& f);

protected:
    void Start() override;
    void Update() override;

private:
    void ActivateBaseCamera();
    void DeactivateBaseCamera();
    engine::Routine EndWatch(float seconds, uint64_t watch);

    static constexpr float ShakeTolerance = 1e-6f;

    engine::ObjPtr<game::BaseTriggerZone> _baseTriggerZone;
    engine::ObjPtr<engine::SceneObject> _mainPlayerCamera;
    engine::ObjPtr<engine::SceneObject> _basePlayerCamera;
    engine::ObjPtr<engine::VirtualCamera> _mainCamera;  // on _mainPlayerCamera, found at start
    float _shakeTimer = 0.0f;
    engine::ObjPtr<engine::SceneObject> _slideCamera;  // made on the first slide
    uint64_t _watch = 0;                               // the latest slide watched
};

}  // namespace game
