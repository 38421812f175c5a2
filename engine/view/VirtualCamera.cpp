#include "engine/view/VirtualCamera.h"

#include <stb_perlin.h>

#include <algorithm>
#include <vector>

#include "engine/core/ProcessState.h"
#include "engine/view/Rendering.h"

namespace engine {

namespace {
struct Enabled {
    std::vector<ObjPtr<VirtualCamera>> cameras;  // any world
    uint64_t activationCounter = 0;
};
std::vector<ObjPtr<VirtualCamera>>& Cameras() {
    return ProcessWide<Enabled>().cameras;
}

// Each lane samples a separate row of the noise, so the six axes do not move in step; lane 1 reads
// at y = 7.34.
float Noise(double t, float lane) {
    // Off the integer lattice, where Perlin noise is always 0.
    return stb_perlin_noise3(static_cast<float>(t) + 0.37f, lane * 7.13f + 0.21f, 0.53f, 0, 0, 0);
}
}  // namespace

VirtualCamera* VirtualCamera::Current() {
    World* world = World::CurrentOrNull();
    VirtualCamera* best = nullptr;
    for (const auto& handle : Cameras()) {
        VirtualCamera* c = handle.Get();
        if (!c || &c->world() != world || !c->isActiveAndEnabled()) continue;
        if (!best || c->_priority > best->_priority ||
            (c->_priority == best->_priority && c->_activationStamp > best->_activationStamp))
            best = c;
    }
    return best;
}

void VirtualCamera::OnEnable() {
    _activationStamp = ++ProcessWide<Enabled>().activationCounter;
    std::erase_if(Cameras(), [this](const ObjPtr<VirtualCamera>& c) { return !c || c == this; });
    Cameras().emplace_back(this);
}

void VirtualCamera::OnDisable() {
    std::erase_if(Cameras(), [this](const ObjPtr<VirtualCamera>& c) { return !c || c == this; });
}

CameraPose VirtualCamera::Pose(double time) const {
    CameraPose pose;
    const Transform& self = transform();
    pose.position = _follow ? _follow->position() + _followOffset : self.position();
    pose.rotation = self.rotation();
    if (_lookAt) {
        const Vec3 toTarget = _lookAt->position() - pose.position;
        // A target at the camera's own position gives no direction to look in. The limit is on the
        // squared distance, so within 1e-6 units the camera keeps its own rotation.
        if (glm::dot(toTarget, toTarget) > 1e-12f) pose.rotation = LookRotation(toTarget);
    }
    pose.fieldOfView = _fieldOfView;

    if (_noise.amplitudeGain != 0.0f) {
        const double t = time * _noise.frequency * _noise.frequencyGain;
        const float gain = _noise.amplitudeGain;
        const Vec3 offset(Noise(t, 0) * _noise.positionAmplitude.x,
                          Noise(t, 1) * _noise.positionAmplitude.y,
                          Noise(t, 2) * _noise.positionAmplitude.z);
        const Vec3 angles(Noise(t, 3) * _noise.rotationAmplitude.x,
                          Noise(t, 4) * _noise.rotationAmplitude.y,
                          Noise(t, 5) * _noise.rotationAmplitude.z);
        // The offset is turned by the rotation before shake is added to it, so swapping these two
        // lines would let the angular noise bend the positional one.
        pose.position += pose.rotation * (offset * gain);
        pose.rotation = pose.rotation * EulerToQuat(angles * gain);
    }
    return pose;
}

void CameraBrain::LateUpdate() {
    VirtualCamera* current = VirtualCamera::Current();
    const float dt = _ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (current != _active.Get()) {
        // Blend from wherever the view is now; the very first camera cuts.
        if (_hasPose && current && _blendTime > 0.0f) {
            // _pose is the last pose applied, even halfway through a blend, so an interrupted
            // blend continues from the current view without a jump.
            _blendFrom = _pose;
            _blendDuration = _blendTime;
        } else {
            _blendDuration = 0.0f;
        }
        // Time is not advanced on the frame of the change, so a blend's first frame still shows
        // the old pose.
        _blendElapsed = 0.0f;
        _active = current;
    } else if (isBlending()) {
        _blendElapsed += dt;
        // Frame times summed in floats land a hair short of the blend time.
        if (_blendElapsed >= _blendDuration - 1e-5f) _blendElapsed = _blendDuration;
    }
    if (!current) return;

    const double time = _ignoreTimeScale ? Time::unscaledTime() : Time::time();
    // Evaluated anew each frame, so a blend heads for where a moving camera is now.
    CameraPose target = current->Pose(time);
    if (isBlending()) {
        const float x = _blendElapsed / _blendDuration;
        // A quarter of the way through, x = 0.25 gives s = 0.0625 * 2.5 = 0.156; the slope is zero
        // at both ends.
        const float s = x * x * (3.0f - 2.0f * x);  // ease in and out
        target.position = glm::mix(_blendFrom.position, target.position, s);
        target.rotation = glm::slerp(_blendFrom.rotation, target.rotation, s);
        target.fieldOfView = glm::mix(_blendFrom.fieldOfView, target.fieldOfView, s);
    }
    Apply(target);
}

void CameraBrain::Apply(const CameraPose& pose) {
    _pose = pose;
    _hasPose = true;
    transform().SetPositionAndRotation(pose.position, pose.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->SetFieldOfView(pose.fieldOfView);
}

}  // namespace engine
