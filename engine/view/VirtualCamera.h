#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

// Where a camera is and what it sees.
struct CameraPose {
    Vec3 position{0.0f};
    Quat rotation = QuatIdentity();
    float fieldOfView = 60.0f;
};

// Perlin noise added on top of a virtual camera's pose (handheld feel, hit shakes). Offsets are
// amplitude x amplitudeGain, at frequency x frequencyGain cycles per second. Gain 0 adds nothing.
struct CameraNoise {
    float amplitudeGain = 0.0f;
    float frequencyGain = 1.0f;
    Vec3 positionAmplitude{0.1f};  // world units per axis, in the camera's own axes
    Vec3 rotationAmplitude{1.0f};  // degrees per axis (pitch, yaw, roll)
    float frequency = 1.0f;

    void Fields(FieldVisitor& f) {
        f("_amplitudeGain", amplitudeGain);
        f("_frequencyGain", frequencyGain);
        f("_positionAmplitude", positionAmplitude);
        f("_rotationAmplitude", rotationAmplitude);
        f("_frequency", frequency);
    }
};

// A camera placement the brain on the main camera can take over. Active (object active and
// component enabled) cameras compete: the highest priority wins, ties go to the most recently
// activated. Without a follow target the camera stays where its own transform is; without a
// look-at target it keeps its own rotation.
class VirtualCamera : public Component {
public:
    void Fields(FieldVisitor& f) {
        f("_priority", _priority);
        f("_follow", _follow);
        f("_followOffset", _followOffset);
        f("_lookAt", _lookAt);
        f("_fieldOfView", _fieldOfView);
        f("_noise", _noise);
    }

    // The live camera the brains follow (nullptr when none is active).
    static VirtualCamera* Current();

    // Pose at game clock `time` (the noise's clock).
    CameraPose Pose(double time) const;

    CameraNoise& noise() { return _noise; }
    const CameraNoise& noise() const { return _noise; }
    int priority() const { return _priority; }
    void SetPriority(int p) { _priority = p; }
    Transform* follow() const { return _follow.Get(); }
    void SetFollow(Transform* t) { _follow = t; }
    Vec3 followOffset() const { return _followOffset; }
    void SetFollowOffset(const Vec3& o) { _followOffset = o; }
    Transform* lookAt() const { return _lookAt.Get(); }
    void SetLookAt(Transform* t) { _lookAt = t; }
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int _priority = 10;
    ObjPtr<Transform> _follow;
    Vec3 _followOffset{0.0f, 10.0f, -10.0f};  // world space, from the follow target
    ObjPtr<Transform> _lookAt;
    float _fieldOfView = 60.0f;
    CameraNoise _noise;
    uint64_t _activationStamp = 0;
};

// On the main camera: every late update it takes the pose of the current virtual camera, and when
// that camera changes it blends from where it was to the new one over `_blendTime` seconds (an
// ease in and out). The first camera, and a blend time of 0, cut at once. Also drives the field
// of view of a Camera on the same object.
class CameraBrain : public Component {
public:
    static constexpr int ExecutionOrder = 10000;  // after every other late update

    void Fields(FieldVisitor& f) {
        f("_blendTime", _blendTime);
        f("_ignoreTimeScale", _ignoreTimeScale);
    }

    VirtualCamera* activeCamera() const { return _active.Get(); }
    bool isBlending() const { return _blendElapsed < _blendDuration; }
    float blendTime() const { return _blendTime; }
    void SetBlendTime(float seconds) { _blendTime = seconds; }
    const CameraPose& pose() const { return _pose; }

protected:
    void LateUpdate() override;

private:
    void Apply(const CameraPose& pose);

    float _blendTime = 2.0f;
    bool _ignoreTimeScale = false;
    ObjPtr<VirtualCamera> _active;
    bool _hasPose = false;
    CameraPose _pose;
    CameraPose _blendFrom;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;
};

}  // namespace engine
