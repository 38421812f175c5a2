#include "engine/motion/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ComponentRegistry.h"

namespace engine {

namespace {
// Expects at least one key, in ascending time. With keys at 0 and 2, time 0.5 mixes them at 0.25.
// When two keys share a time, the later one holds from that time on.
template <class Key, class Mix>
auto SampleTrack(const std::vector<Key>& keys, float time, Mix mix) {
    if (time <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (time < keys[i].time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.time - a.time;
            return span > 0.0f ? mix(a.value, b.value, (time - a.time) / span) : b.value;
        }
    }
    return keys.back().value;
}
}  // namespace

float AnimationClip::length() const {
    float end = _length;
    for (const auto& k : _position)
        end = std::max(end, k.time);
    for (const auto& k : _rotation)
        end = std::max(end, k.time);
    for (const auto& k : _scale)
        end = std::max(end, k.time);
    for (const auto& e : _events)
        end = std::max(end, e.time);
    return end;
}

void AnimationClip::Sample(Transform& t, float time) const {
    auto lerp = [](const Vec3& a, const Vec3& b, float s) { return a + (b - a) * s; };
    if (!_position.empty()) t.SetLocalPosition(SampleTrack(_position, time, lerp));
    if (!_rotation.empty())
        t.SetLocalRotation(SampleTrack(_rotation, time, [](const Quat& a, const Quat& b, float s) {
            return glm::slerp(a, b, s);
        }));
    if (!_scale.empty()) t.SetLocalScale(SampleTrack(_scale, time, lerp));
}

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetClip(std::string_view trigger, AssetRef<AnimationClip> clip) {
    for (AnimatorState& s : _states) {
        if (s.trigger == trigger) {
            s.clip = std::move(clip);
            return;
        }
    }
    _states.push_back(AnimatorState{std::string(trigger), std::move(clip)});
}

const AnimatorState* Animator::FindState(int hash) {
    // Content may change the states after construction: re-hash only names that changed.
    _hashes.resize(_states.size());
    _hashedNames.resize(_states.size());
    for (size_t i = 0; i < _states.size(); ++i) {
        // A slot added by resize holds an empty name and hash 0, so the first search hashes its
        // trigger; later searches only compare names.
        if (_hashedNames[i] != _states[i].trigger ||
            (_hashes[i] == 0 && !_states[i].trigger.empty())) {
            _hashedNames[i] = _states[i].trigger;
            _hashes[i] = StringToHash(_states[i].trigger);
        }
        if (_hashes[i] == hash) return &_states[i];
    }
    return nullptr;
}

void Animator::SetTrigger(int hash) {
    const AnimatorState* state = FindState(hash);
    if (!state || !state->clip) return;
    _playingRef = state->clip;
    _playing = _playingRef.get();
    _playingHash = hash;
    _time = 0.0f;
    // Lets the next Update include events at time 0, which the half-open range (from, to] would
    // skip.
    _fresh = true;
}

void Animator::Update() {
    if (!_playing) return;
    const AnimationClip& clip = *_playing;
    AssetRef<AnimationClip> keepAlive = _playingRef;  // an event may retrigger
    const float dt = _unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float length = clip.length();
    const float from = _time;
    const bool includeStart = _fresh;
    _fresh = false;
    float to = from + dt;

    // A step past the end is split in two. With length 1, from 0.9 and a step of 0.2, events in
    // (0.9, 1] fire first, then time wraps to 0.1 and events from 0 to 0.1 fire, start included.
    if (clip.loop() && length > 0.0f && to >= length) {
        if (!FireEvents(clip, from, length, includeStart)) return;
        if (_playing != &clip) return;
        to = std::fmod(to, length);
        _time = to;
        clip.Sample(transform(), to);
        FireEvents(clip, 0.0f, to, true);
        return;
    }
    to = std::min(to, length);
    _time = to;
    clip.Sample(transform(), to);
    ObjPtr<Animator> self(this);
    if (!FireEvents(clip, from, to, includeStart)) return;
    // An event may have restarted this same clip, which puts _time back to 0; the time test then
    // keeps it playing.
    if (self && _playing == &clip && !clip.loop() && _time >= length) {
        _playing = nullptr;
        _playingRef.reset();
        _playingHash = 0;
    }
}

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeStart) {
    ObjPtr<Animator> self(this);
    for (const AnimationEvent& e : clip.events()) {
        const bool inRange = (e.time > from || (includeStart && e.time >= from)) && e.time <= to;
        if (!inRange) continue;
        SceneObject& object = sceneObject();
        int handled = 0;
        for (int i = 0; i < object.componentCount() && self; ++i) {
            Component& c = object.GetComponentAt(i);
            if (&c == this || &c == &object.transform()) continue;
            if (InvokeOperation(c, e.operation, nullptr)) ++handled;
        }
        if (!self) return false;
        if (handled == 0)
            Log::ProblemOnce("Animator on '{}': no component takes the event '{}'", name(),
                             e.operation);
        if (!isActiveAndEnabled() || _playing != &clip) return false;
    }
    return true;
}

void Animator::OnDisable() {
    _playing = nullptr;
    _playingRef.reset();
    _playingHash = 0;
}

}  // namespace engine
