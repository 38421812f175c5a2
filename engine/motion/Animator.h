#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"

namespace engine {

struct Vector3Key {
    float time = 0.0f;
    Vec3 value{0.0f};
    void Fields(FieldVisitor& f) {
        f("_time", time);
        f("_value", value);
    }
};

struct RotationKey {
    float time = 0.0f;
    Quat value = QuatIdentity();  // content: Euler degrees
    void Fields(FieldVisitor& f) {
        f("_time", time);
        f("_value", value);
    }
};

// At `time` into the clip, calls the public operation `operation` (no argument) on each
// component of the animated object that has it.
struct AnimationEvent {
    float time = 0.0f;
    std::string operation;
    void Fields(FieldVisitor& f) {
        f("_time", time);
        f("_operation", operation);
    }
};

// Keyframed local position, rotation and scale of one object, with events. Between keys values
// are interpolated linearly (rotations spherically); before the first and after the last key
// the nearest key holds. An empty track leaves its property alone.
class AnimationClip : public Asset {
public:
    void Fields(FieldVisitor& f) {
        f("_length", _length);
        f("_loop", _loop);
        f("_position", _position);
        f("_rotation", _rotation);
        f("_scale", _scale);
        f("_events", _events);
    }

    // `_length`, or the last key or event when that is later.
    float length() const;
    bool loop() const { return _loop; }
    void SetLoop(bool on) { _loop = on; }
    void Sample(Transform& t, float time) const;

    std::vector<Vector3Key>& position() { return _position; }
    std::vector<RotationKey>& rotation() { return _rotation; }
    std::vector<Vector3Key>& scale() { return _scale; }
    std::vector<AnimationEvent>& events() { return _events; }
    const std::vector<AnimationEvent>& events() const { return _events; }

private:
    float _length = 0.0f;
    bool _loop = false;
    std::vector<Vector3Key> _position;
    std::vector<RotationKey> _rotation;
    std::vector<Vector3Key> _scale;
    std::vector<AnimationEvent> _events;
};

// A trigger name and the clip it plays.
struct AnimatorState {
    std::string trigger;
    AssetRef<AnimationClip> clip;
    void Fields(FieldVisitor& f) {
        f("_trigger", trigger);
        f("_clip", clip);
    }
};

// Plays clips on its object when triggers fire. A trigger starts its clip from the beginning
// (replacing whatever played); a trigger without a clip, or unknown, does nothing. Runs after
// the frame updates; deactivating the object stops the clip where it is.
class Animator : public Component {
public:
    static constexpr int ExecutionOrder = 9000;

    void Fields(FieldVisitor& f) {
        f("_states", _states);
        f("_unscaledTime", _unscaledTime);
    }

    // The identifier of a trigger name; compute it once and keep it.
    static int StringToHash(std::string_view name);

    void SetTrigger(int hash);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    // Adds (or replaces) the clip of a trigger.
    void SetClip(std::string_view trigger, AssetRef<AnimationClip> clip);

    bool isPlaying() const { return _playing != nullptr; }
    // Hash of the trigger whose clip plays (0 when none).
    int playingTrigger() const { return _playingHash; }
    float playingTime() const { return _time; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    const AnimatorState* FindState(int hash);
    // Calls the events in (from, to]; false when the object went away meanwhile.
    bool FireEvents(const AnimationClip& clip, float from, float to, bool includeStart);

    std::vector<AnimatorState> _states;
    bool _unscaledTime = false;
    const AnimationClip* _playing = nullptr;
    AssetRef<AnimationClip> _playingRef;
    int _playingHash = 0;
    float _time = 0.0f;
    bool _fresh = false;
};

}  // namespace engine
