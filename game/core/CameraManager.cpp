#include "game/core/CameraManager.h"

#include "game/trigger_zones/BaseTriggerZone.h"

namespace game {

void CameraManager::Fields(engine::FieldVisitor& f) {
    f("_baseTriggerZone", _baseTriggerZone);
    f("_mainPlayerCamera", _mainPlayerCamera);
    f("_basePlayerCamera", _basePlayerCamera);
}

void CameraManager::Start() {
    if (BaseTriggerZone* zone = _baseTriggerZone.Get()) {
        zone->OnComeToBaseEvent.Subscribe(this, &CameraManager::ActivateBaseCamera);
        zone->OnLeaveBaseEvent.Subscribe(this, &CameraManager::DeactivateBaseCamera);
    }
    if (_mainPlayerCamera) _mainCamera = _mainPlayerCamera->GetComponent<engine::VirtualCamera>();
}

engine::CameraNoise* CameraManager::MainCameraPerlin() const {
    engine::VirtualCamera* camera = _mainCamera.Get();
    return camera ? &camera->noise() : nullptr;
}

// The virtual-camera system brings the camera that is switched on into view.
void CameraManager::ActivateBaseCamera() {
    if (_mainPlayerCamera) _mainPlayerCamera->SetActive(false);
    if (_basePlayerCamera) _basePlayerCamera->SetActive(true);
}

void CameraManager::DeactivateBaseCamera() {
    if (_mainPlayerCamera) _mainPlayerCamera->SetActive(true);
    if (_basePlayerCamera) _basePlayerCamera->SetActive(false);
}

void CameraManager::CameraShake(float intensity, float time) {
    if (engine::CameraNoise* noise = MainCameraPerlin()) noise->amplitudeGain = intensity;
    _shakeTimer = time;
}

void CameraManager::Update() {
    if (_shakeTimer <= 0.0f) return;
    _shakeTimer -= engine::Time::deltaTime();
    // Float frame times do not add up exactly (six frames of 1/60 s leave about 1e-8 s of a
    // 0.1 s shake), so what is left below a microsecond counts as over, as the tweens do.
    if (_shakeTimer > ShakeTolerance) return;
    _shakeTimer = 0.0f;
    if (engine::CameraNoise* noise = MainCameraPerlin()) noise->amplitudeGain = 0.0f;
}

}  // namespace game
