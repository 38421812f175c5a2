#include "game/core/CameraManager.h"

#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"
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

namespace {
// Above and behind the vehicle, high enough to see an island 200 units off.
const engine::Vec3 SlideCameraOffset{0.0f, 40.0f, -45.0f};
constexpr int SlideCameraPriority = 1000;  // over the vehicle's and the base's cameras
}  // namespace

void CameraManager::WatchArrivingIsland(engine::Transform& island, float seconds) {
    const GameManager* gm = GameManager::Instance.Get();
    engine::Transform* vehicle = gm && gm->Demolisher ? &gm->Demolisher->transform() : nullptr;
    if (!vehicle) return;
    if (!_slideCamera) {
        engine::SceneObject& o = world().CreateObject("SlideCamera", &transform());
        o.SetActive(false);
        engine::VirtualCamera& camera = o.AddComponent<engine::VirtualCamera>();
        camera.SetPriority(SlideCameraPriority);
        camera.SetFollowOffset(SlideCameraOffset);
        _slideCamera = &o;
    }
    engine::VirtualCamera* camera = _slideCamera->GetComponent<engine::VirtualCamera>();
    camera->SetFollow(vehicle);
    camera->SetLookAt(&island);
    _slideCamera->SetActive(true);
    StartRoutine(EndWatch(seconds, ++_watch));
}

engine::Routine CameraManager::EndWatch(float seconds, uint64_t watch) {
    co_await engine::WaitSeconds(seconds);
    // A later slide watches on.
    if (watch == _watch && _slideCamera) _slideCamera->SetActive(false);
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
