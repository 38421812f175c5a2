#include "game/core/CameraManager.h"

namespace game {

void CameraManager::Start() {
    if (_mainPlayerCamera) _mainCamera = _mainPlayerCamera->GetComponent<engine::VirtualCamera>();
}

void CameraManager::CameraShake(float intensity, float time) {
    if (_mainCamera) _mainCamera->noise().amplitudeGain = intensity;
    _shakeTimer = time;
}

void CameraManager::Update() {
    if (_shakeTimer <= 0.0f) return;
    _shakeTimer -= engine::Time::deltaTime();
    if (_shakeTimer <= 0.0f && _mainCamera) _mainCamera->noise().amplitudeGain = 0.0f;
}

}  // namespace game
