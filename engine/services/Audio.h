#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound registered with a mixer; invalid (-1) when a lookup found nothing.
struct SoundId {
    int index = -1;
    bool valid() const { return index >= 0; }
    bool operator==(const SoundId&) const = default;
};

// One playing instance of a sound; 0 is none. Ids are never reused, so a stale one is ignored.
struct VoiceId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const VoiceId&) const = default;
};

struct SoundSettings {
    float volume = 1.0f;  // the sound's own gain, under each voice's
    int maxVoices = 4;    // at once; the next one takes over from the oldest
};

struct PlayParams {
    float volume = 1.0f;
    float pitch = 1.0f;  // playback rate: 2 is an octave up
    float pan = 0.0f;    // -1 left .. 1 right
    bool loop = false;   // plays until stopped
    int group = 0;       // the group whose volume it follows (0 .. AudioMixer::MaxGroups - 1)
};

// A small software mixer: mono sounds at the mixer's rate, mixed into interleaved stereo float.
// The output goes through a limiter, so a pile of loud moments is turned down, not clipped.
//
// Two sides. The game's thread registers sounds and sends plays, changes and stops; those go
// through a fixed queue that Render drains, so whoever renders (the audio device's thread, or
// a test calling Render itself) never waits for a lock or allocates. While nothing renders on
// another thread (no device), commands apply at once on the caller's thread, so voices can be
// inspected straight away and the queue never fills up.
class AudioMixer {
public:
    static constexpr int DefaultSampleRate = 48000;
    static constexpr int MaxVoices = 32;
    static constexpr int MaxSounds = 64;
    static constexpr int QueueCapacity = 1024;
    static constexpr float RampSeconds = 0.005f;  // gain changes, stops and mute fade this long
    // Voices fall into groups whose volumes change together (the music ducked under a menu, the
    // effects silenced), with a fade long enough to be heard as one.
    static constexpr int MaxGroups = 4;
    static constexpr float GroupFadeSeconds = 0.15f;
    // One-shots of a sound started this close together join into one voice (see Play).
    static constexpr float JoinSeconds = 0.015f;
    // The limiter keeps the output under this and recovers over the release.
    static constexpr float LimiterCeiling = 0.9f;
    static constexpr float LimiterReleaseSeconds = 0.15f;

    explicit AudioMixer(int sampleRate = DefaultSampleRate);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int sampleRate() const { return _sampleRate; }

    // --- The game's side ---

    // Registers mono samples at the mixer's rate under `name`. Invalid when the table is full.
    // Sounds stay until Clear; registering them is for start-up, not for every frame.
    SoundId AddSound(std::string name, std::vector<float> samples, SoundSettings settings = {});
    // The same, sharing samples that stay unchanged (a sound made once for every mixer of the
    // process, or a long one kept in memory once).
    SoundId AddSharedSound(std::string name, std::shared_ptr<const std::vector<float>> samples,
                           SoundSettings settings = {});
    SoundId FindSound(std::string_view name) const;
    // The name it was registered under; empty for an invalid id.
    std::string_view Name(SoundId sound) const;
    int soundCount() const { return _soundCount.load(std::memory_order_relaxed); }
    // Seconds of the sound, 0 for an invalid one.
    float Duration(SoundId sound) const;

    // Starts a voice; none (0) for an invalid sound or a full queue. A one-shot started while
    // another of the same sound, pitch and pan began less than JoinSeconds ago joins that voice
    // instead of playing in phase with it (which would sound as one sound at twice the level):
    // the level grows as two separate sources would (the root of the summed squares), and the
    // returned id then names no voice of its own.
    VoiceId Play(SoundId sound, const PlayParams& params = {});
    // Glides a playing voice to a new volume and pitch (the engine hum follows the speed so).
    void SetVoice(VoiceId voice, float volume, float pitch);
    // Fades the voice out over the ramp and frees it.
    void Stop(VoiceId voice);
    // Silences the whole output (voices go on, unheard) or brings it back, with a short fade.
    void SetMuted(bool muted);
    bool muted() const { return _muted; }
    void SetMasterVolume(float volume);
    // The volume of every voice of a group, those playing and those to come; 1 at first. A
    // group out of range is ignored.
    void SetGroupVolume(int group, float volume);
    // What was last set (read on the game's side; the heard level reaches it over the fade).
    float groupVolume(int group) const;
    // Plays of the sound so far: what the game asked for, heard or not, joined or not.
    int Plays(SoundId sound) const;

    // --- The rendering side ---

    // Mixes `frames` stereo frames into `out` (2 x frames floats, overwritten).
    void Render(float* out, int frames);
    // Voices sounding now: of one sound, or all of them for an invalid id. Read where Render
    // runs (no device: any time on the game's thread).
    int ActiveVoices(SoundId sound = {}) const;
    bool IsPlaying(VoiceId voice) const;

    // A device's thread renders from now on (true) or no longer does (false; the device is
    // closed). Called by the device layer only, while its callback cannot run.
    void SetRenderedElsewhere(bool elsewhere);
    // Back to no sounds, no voices, unmuted, full volume. Only while nothing renders elsewhere.
    void Clear();

private:
    struct Sound {
        std::string name;
        std::shared_ptr<const std::vector<float>> samples;  // never null once added
        SoundSettings settings;
    };
    struct Command {
        enum class Kind : uint8_t { Play, Set, Stop, Mute, Master, Group } kind = Kind::Play;
        uint32_t voice = 0;
        int sound = -1;
        int group = 0;
        float volume = 1.0f;
        float pitch = 1.0f;
        float pan = 0.0f;
        bool flag = false;  // Play: loop; Mute: muted
    };
    struct Voice {
        uint32_t id = 0;  // 0: free
        int sound = -1;
        double position = 0.0;
        float pitch = 1.0f;
        float targetPitch = 1.0f;
        float gain = 0.0f;  // the voice's volume times its sound's
        float targetGain = 0.0f;
        float left = 0.0f, right = 0.0f;  // pan weights
        int group = 0;
        bool loop = false;
        bool stopping = false;
        uint64_t started = 0;  // start order, for taking over the oldest
        int64_t mixed = 0;     // frames rendered so far
    };

    bool Push(const Command& command);
    void Drain();
    void Apply(const Command& command);
    void StartVoice(const Command& command);
    Voice* FindVoice(uint32_t id);
    void MixVoice(Voice& voice, float* out, int frames);

    int _sampleRate;
    float _rampStep;   // gain change per frame of a ramp
    float _groupStep;  // the same for a group's fade
    int64_t _joinFrames;
    float _limiterRelease;  // the limiter's envelope falls by this factor a frame

    // Written by the game's thread, read by the renderer once a command names them.
    std::array<Sound, MaxSounds> _sounds;
    std::atomic<int> _soundCount{0};

    std::array<Command, QueueCapacity> _queue;
    std::atomic<uint32_t> _head{0};  // written by the game's thread
    std::atomic<uint32_t> _tail{0};  // written by the renderer
    std::atomic<bool> _renderedElsewhere{false};

    // The game's side.
    uint32_t _nextVoice = 1;
    bool _muted = false;
    std::array<int, MaxSounds> _plays{};
    std::array<float, MaxGroups> _groupVolumes;

    // The rendering side.
    std::array<Voice, MaxVoices> _voices;
    uint64_t _startSerial = 0;
    float _master = 1.0f;
    float _masterGain = 1.0f;  // where the output gain is now, ramping to the target
    std::array<float, MaxGroups> _groupTargets;
    std::array<float, MaxGroups> _groupGains;  // where each group is now, fading to its target
    bool _outputMuted = false;
    float _limiterEnvelope = 0.0f;
    bool _outputSilent = true;  // the last render gave nothing but zeros
};

// The process-wide audio service: one mixer, and the system's audio output when opened.
// Nothing opens the output by itself: headless runs and tests never touch a device, and a
// machine without one plays silent.
namespace Audio {

AudioMixer& Mixer();
// Opens the default output device (through SDL audio) and renders the mixer into it. False,
// with the reason in `why`, when there is none; the mixer then goes on without output.
bool OpenDevice(std::string* why = nullptr);
void CloseDevice();
bool DeviceOpen();
// Closes the output and clears the mixer: a fresh service, as at process start.
void Reset();

}  // namespace Audio
}  // namespace engine
