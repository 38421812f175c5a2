#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/view/VirtualCamera.h"

namespace game {

// Switches between the follow camera and the base camera and ends the wrecking ball's shakes.
// To be completed: the base zone's camera switching joins it with the zones; for now it holds
// the main camera and its shake.
class CameraManager final : public engine::Component {
public:
    // Full strength until the timer runs out, then none; a new shake restarts both.
    void CameraShake(float intensity, float time);
    float shakeTimer() const { return _shakeTimer; }

    void Fields(engine::FieldVisitor& f) {
        f("_mainPlayerCamera", _mainPlayerCamera);
        f("_basePlayerCamera", _basePlayerCamera);
    }

protected:
    void Start() override;
    void Update() override;

private:
    engine::ObjPtr<engine::SceneObject> _mainPlayerCamera;
    engine::ObjPtr<engine::SceneObject> _basePlayerCamera;
    engine::ObjPtr<engine::VirtualCamera> _mainCamera;  // on _mainPlayerCamera, found at start
    float _shakeTimer = 0.0f;
};

}  // namespace game
