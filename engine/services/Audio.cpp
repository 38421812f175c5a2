#include "engine/services/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
float ClampVolume(float v) {
    return std::clamp(Finite(v, 0.0f), 0.0f, 4.0f);
}
float ClampPitch(float p) {
    return std::clamp(Finite(p, 1.0f), 0.01f, 8.0f);
}
// Moves `value` towards `target` by at most `step`.
float Towards(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
}  // namespace

AudioMixer::AudioMixer(int sampleRate)
    : _sampleRate(std::max(sampleRate, 1)),
      _rampStep(1.0f / std::max(1.0f, RampSeconds * static_cast<float>(_sampleRate))),
      _groupStep(1.0f / std::max(1.0f, GroupFadeSeconds * static_cast<float>(_sampleRate))),
      _joinFrames(std::lround(JoinSeconds * static_cast<float>(_sampleRate))),
      _limiterRelease(std::exp(
          -1.0f / std::max(1.0f, LimiterReleaseSeconds * static_cast<float>(_sampleRate)))) {
    _groupVolumes.fill(1.0f);
    _groupTargets.fill(1.0f);
    _groupGains.fill(1.0f);
}

SoundId AudioMixer::AddSound(std::string name, std::vector<float> samples, SoundSettings settings) {
    for (float& s : samples)
        s = Finite(s, 0.0f);
    return AddSharedSound(std::move(name),
                          std::make_shared<const std::vector<float>>(std::move(samples)), settings);
}

SoundId AudioMixer::AddSharedSound(std::string name,
                                   std::shared_ptr<const std::vector<float>> samples,
                                   SoundSettings settings) {
    const int index = _soundCount.load(std::memory_order_relaxed);
    if (index >= MaxSounds) return {};
    if (!samples) samples = std::make_shared<const std::vector<float>>();
    // Shared samples are not ours to clean: a bad one is cleaned in a copy.
    if (!std::all_of(samples->begin(), samples->end(), [](float s) { return std::isfinite(s); })) {
        std::vector<float> clean(*samples);
        for (float& s : clean)
            s = Finite(s, 0.0f);
        samples = std::make_shared<const std::vector<float>>(std::move(clean));
    }
    Sound& sound = _sounds[static_cast<size_t>(index)];
    sound.name = std::move(name);
    sound.samples = std::move(samples);
    settings.volume = ClampVolume(settings.volume);
    settings.maxVoices = std::clamp(settings.maxVoices, 1, MaxVoices);
    sound.settings = settings;
    // Published after it is filled in: the renderer reads only sounds below the count.
    _soundCount.store(index + 1, std::memory_order_release);
    return SoundId{index};
}

SoundId AudioMixer::FindSound(std::string_view name) const {
    const int count = soundCount();
    for (int i = 0; i < count; ++i)
        if (_sounds[static_cast<size_t>(i)].name == name) return SoundId{i};
    return {};
}

std::string_view AudioMixer::Name(SoundId sound) const {
    if (!sound.valid() || sound.index >= soundCount()) return {};
    return _sounds[static_cast<size_t>(sound.index)].name;
}

float AudioMixer::Duration(SoundId sound) const {
    if (!sound.valid() || sound.index >= soundCount()) return 0.0f;
    return static_cast<float>(_sounds[static_cast<size_t>(sound.index)].samples->size()) /
           static_cast<float>(_sampleRate);
}

int AudioMixer::Plays(SoundId sound) const {
    if (!sound.valid() || sound.index >= MaxSounds) return 0;
    return _plays[static_cast<size_t>(sound.index)];
}

VoiceId AudioMixer::Play(SoundId sound, const PlayParams& params) {
    if (!sound.valid() || sound.index >= soundCount()) return {};
    Command c;
    c.kind = Command::Kind::Play;
    c.voice = _nextVoice;
    c.sound = sound.index;
    c.volume = ClampVolume(params.volume);
    c.pitch = ClampPitch(params.pitch);
    c.pan = std::clamp(Finite(params.pan, 0.0f), -1.0f, 1.0f);
    c.flag = params.loop;
    c.group = std::clamp(params.group, 0, MaxGroups - 1);
    if (!Push(c)) return {};
    if (++_nextVoice == 0) _nextVoice = 1;
    ++_plays[static_cast<size_t>(sound.index)];
    return VoiceId{c.voice};
}

void AudioMixer::SetVoice(VoiceId voice, float volume, float pitch) {
    if (!voice) return;
    Command c;
    c.kind = Command::Kind::Set;
    c.voice = voice.value;
    c.volume = ClampVolume(volume);
    c.pitch = ClampPitch(pitch);
    Push(c);
}

void AudioMixer::Stop(VoiceId voice) {
    if (!voice) return;
    Command c;
    c.kind = Command::Kind::Stop;
    c.voice = voice.value;
    Push(c);
}

void AudioMixer::SetMuted(bool muted) {
    Command c;
    c.kind = Command::Kind::Mute;
    c.flag = muted;
    if (Push(c)) _muted = muted;
}

void AudioMixer::SetGroupVolume(int group, float volume) {
    if (group < 0 || group >= MaxGroups) return;
    Command c;
    c.kind = Command::Kind::Group;
    c.group = group;
    c.volume = ClampVolume(volume);
    if (Push(c)) _groupVolumes[static_cast<size_t>(group)] = c.volume;
}

float AudioMixer::groupVolume(int group) const {
    if (group < 0 || group >= MaxGroups) return 0.0f;
    return _groupVolumes[static_cast<size_t>(group)];
}

void AudioMixer::SetMasterVolume(float volume) {
    Command c;
    c.kind = Command::Kind::Master;
    c.volume = ClampVolume(volume);
    Push(c);
}

bool AudioMixer::Push(const Command& command) {
    const uint32_t head = _head.load(std::memory_order_relaxed);
    const uint32_t tail = _tail.load(std::memory_order_acquire);
    if (head - tail >= QueueCapacity) return false;  // the renderer is behind: drop it
    _queue[head % QueueCapacity] = command;
    _head.store(head + 1, std::memory_order_release);
    if (!_renderedElsewhere.load(std::memory_order_acquire)) Drain();
    return true;
}

void AudioMixer::Drain() {
    uint32_t tail = _tail.load(std::memory_order_relaxed);
    const uint32_t head = _head.load(std::memory_order_acquire);
    while (tail != head) {
        Apply(_queue[tail % QueueCapacity]);
        ++tail;
    }
    _tail.store(tail, std::memory_order_release);
}

AudioMixer::Voice* AudioMixer::FindVoice(uint32_t id) {
    for (Voice& v : _voices)
        if (v.id == id) return &v;
    return nullptr;
}

void AudioMixer::Apply(const Command& c) {
    switch (c.kind) {
        case Command::Kind::Play:
            StartVoice(c);
            break;
        case Command::Kind::Set:
            if (Voice* v = FindVoice(c.voice); v && !v->stopping) {
                v->targetGain = c.volume * _sounds[static_cast<size_t>(v->sound)].settings.volume;
                v->targetPitch = c.pitch;
            }
            break;
        case Command::Kind::Stop:
            if (Voice* v = FindVoice(c.voice)) {
                v->stopping = true;
                v->targetGain = 0.0f;
            }
            break;
        case Command::Kind::Mute:
            _outputMuted = c.flag;
            break;
        case Command::Kind::Master:
            _master = c.volume;
            break;
        case Command::Kind::Group:
            _groupTargets[static_cast<size_t>(c.group)] = c.volume;
            break;
    }
}

void AudioMixer::StartVoice(const Command& c) {
    if (c.sound < 0 || c.sound >= _soundCount.load(std::memory_order_acquire)) return;
    const Sound& sound = _sounds[static_cast<size_t>(c.sound)];
    const float gain = c.volume * sound.settings.volume;
    // Constant power across the pan.
    const float angle = (c.pan + 1.0f) * 0.25f * 3.14159265f;
    const float left = std::cos(angle) * 1.41421356f;
    const float right = std::sin(angle) * 1.41421356f;

    // A one-shot starting with another of its kind (several parts breaking in one frame) joins
    // it: the same samples in phase would add up to one sound at the sum of the levels.
    if (!c.flag)
        for (Voice& v : _voices) {
            if (!v.id || v.stopping || v.loop || v.sound != c.sound || v.group != c.group ||
                v.mixed >= _joinFrames || std::fabs(v.targetPitch - c.pitch) > 0.005f * c.pitch ||
                std::fabs(v.left - left) > 1e-3f)
                continue;
            v.targetGain = std::min(std::sqrt(v.targetGain * v.targetGain + gain * gain), 4.0f);
            if (v.mixed == 0) v.gain = v.targetGain;
            return;
        }

    // Over the sound's cap, its oldest voice fades out to make room.
    int sounding = 0;
    Voice* oldestOfSound = nullptr;
    for (Voice& v : _voices) {
        if (!v.id || v.stopping || v.sound != c.sound) continue;
        ++sounding;
        if (!oldestOfSound || v.started < oldestOfSound->started) oldestOfSound = &v;
    }
    if (sounding >= sound.settings.maxVoices && oldestOfSound) {
        oldestOfSound->stopping = true;
        oldestOfSound->targetGain = 0.0f;
    }

    // A free voice, else one already fading out, else the oldest one-shot, else the oldest.
    Voice* slot = nullptr;
    auto older = [](const Voice* a, const Voice& b) { return !a || b.started < a->started; };
    for (Voice& v : _voices)
        if (!v.id) {
            slot = &v;
            break;
        }
    if (!slot)
        for (Voice& v : _voices)
            if (v.stopping && older(slot, v)) slot = &v;
    if (!slot)
        for (Voice& v : _voices)
            if (!v.loop && older(slot, v)) slot = &v;
    if (!slot)
        for (Voice& v : _voices)
            if (older(slot, v)) slot = &v;

    Voice& v = *slot;
    v = Voice{};
    v.id = c.voice;
    v.sound = c.sound;
    v.pitch = v.targetPitch = c.pitch;
    v.gain = v.targetGain = gain;
    v.left = left;
    v.right = right;
    v.group = c.group;
    v.loop = c.flag;
    v.started = ++_startSerial;
}

void AudioMixer::MixVoice(Voice& v, float* out, int frames) {
    const std::vector<float>& data = *_sounds[static_cast<size_t>(v.sound)].samples;
    const size_t length = data.size();
    if (length == 0) {
        v = Voice{};
        return;
    }
    const double end = static_cast<double>(length);
    // Pitch glides over about 20 ms, so a voice that follows a value every frame does not step.
    const float glide = 1.0f / (0.02f * static_cast<float>(_sampleRate));
    // The group's fade, frame by frame as Render moves it for the whole block.
    float group = _groupGains[static_cast<size_t>(v.group)];
    const float groupTarget = _groupTargets[static_cast<size_t>(v.group)];
    for (int i = 0; i < frames; ++i) {
        v.gain = Towards(v.gain, v.targetGain, _rampStep);
        group = Towards(group, groupTarget, _groupStep);
        if (v.stopping && v.gain <= 0.0f) {
            v = Voice{};
            return;
        }
        v.pitch += (v.targetPitch - v.pitch) * glide;

        const size_t i0 = static_cast<size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        const float a = data[i0];
        const float b = i0 + 1 < length ? data[i0 + 1] : (v.loop ? data[0] : 0.0f);
        const float x = (a + (b - a) * frac) * v.gain * group;
        out[2 * i] += x * v.left;
        out[2 * i + 1] += x * v.right;

        v.position += static_cast<double>(v.pitch);
        ++v.mixed;
        if (v.position >= end) {
            if (!v.loop) {
                v = Voice{};
                return;
            }
            v.position = std::fmod(v.position, end);
        }
    }
}

void AudioMixer::Render(float* out, int frames) {
    if (!out || frames <= 0) return;
    Drain();
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    for (Voice& v : _voices)
        if (v.id) MixVoice(v, out, frames);
    for (int g = 0; g < MaxGroups; ++g) {
        float& gain = _groupGains[static_cast<size_t>(g)];
        gain = Towards(gain, _groupTargets[static_cast<size_t>(g)],
                       _groupStep * static_cast<float>(frames));
    }

    // The master gain, then the limiter: its envelope jumps to a louder frame at once and falls
    // back over the release, and the frame is turned down by as much as the envelope is over
    // the ceiling, so the output never passes it and nothing is clipped.
    const float target = _outputMuted ? 0.0f : _master;
    // After silence there is nothing to fade out: a mute sent before anything was heard (a page
    // whose sound starts muted) lets not one sample through.
    if (_outputSilent && target < _masterGain) _masterGain = target;
    float loudest = 0.0f;
    for (int i = 0; i < frames; ++i) {
        _masterGain = Towards(_masterGain, target, _rampStep);
        float& l = out[2 * i];
        float& r = out[2 * i + 1];
        if (_masterGain == 0.0f) {
            l = r = 0.0f;
            _limiterEnvelope *= _limiterRelease;
            continue;
        }
        l *= _masterGain;
        r *= _masterGain;
        _limiterEnvelope =
            std::max(std::max(std::fabs(l), std::fabs(r)), _limiterEnvelope * _limiterRelease);
        const float limit =
            _limiterEnvelope > LimiterCeiling ? LimiterCeiling / _limiterEnvelope : 1.0f;
        l = std::clamp(l * limit, -1.0f, 1.0f);
        r = std::clamp(r * limit, -1.0f, 1.0f);
        loudest = std::max(loudest, std::max(std::fabs(l), std::fabs(r)));
    }
    _outputSilent = loudest == 0.0f;
}

int AudioMixer::ActiveVoices(SoundId sound) const {
    int n = 0;
    for (const Voice& v : _voices)
        if (v.id && (!sound.valid() || v.sound == sound.index)) ++n;
    return n;
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    if (!voice) return false;
    for (const Voice& v : _voices)
        if (v.id == voice.value) return true;
    return false;
}

void AudioMixer::SetRenderedElsewhere(bool elsewhere) {
    _renderedElsewhere.store(elsewhere, std::memory_order_release);
    if (!elsewhere) Drain();
}

void AudioMixer::Clear() {
    Drain();
    const int count = soundCount();
    for (int i = 0; i < count; ++i)
        _sounds[static_cast<size_t>(i)] = Sound{};
    _soundCount.store(0, std::memory_order_release);
    _voices.fill(Voice{});
    _plays.fill(0);
    _startSerial = 0;
    _muted = _outputMuted = false;
    _master = _masterGain = 1.0f;
    _groupVolumes.fill(1.0f);
    _groupTargets.fill(1.0f);
    _groupGains.fill(1.0f);
    _limiterEnvelope = 0.0f;
    _outputSilent = true;
}

}  // namespace engine
