#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class AudioMixer;
}

namespace rubble {

// --audio-out: the run heard offline. After each frame the mixer renders that frame's time on
// the game's thread (no device is opened) into a 16-bit stereo WAV file, and the levels are
// measured on the way: the peak, the samples at full scale (the mixer clamps there, so they
// are clipped), the loudness overall and over the loudest and quietest stretches, and the share
// of the energy below LowHz (what a phone's speaker barely plays).
class AudioDump {
public:
    AudioDump() = default;
    AudioDump(const AudioDump&) = delete;
    AudioDump& operator=(const AudioDump&) = delete;
    ~AudioDump();

    // False, with the reason in `error`, when the file cannot be written.
    bool Open(const std::string& path, int sampleRate, std::string* error);
    // Renders `seconds` more (the fraction of a sample carried to the next call).
    void Advance(engine::AudioMixer& mixer, double seconds);
    // Finishes the file's header; false, with the reason, when a write failed.
    bool Close(std::string* error);

    // The levels so far, and how often each of the mixer's sounds was played.
    nlohmann::json Levels(const engine::AudioMixer& mixer) const;

    static constexpr double LowHz = 150.0;

private:
    static constexpr int BlockFrames = 1024;
    // The loudness is also measured over windows of this many seconds.
    static constexpr double WindowSeconds = 0.4;

    void Measure(const float* samples, int frames);

    std::FILE* _file = nullptr;
    std::string _path;
    int _rate = 0;
    bool _failed = false;
    double _owed = 0.0;  // sample frames due but not yet rendered
    std::array<float, 2 * BlockFrames> _block{};
    std::array<int16_t, 2 * BlockFrames> _pcm{};

    int64_t _frames = 0;
    int64_t _clipped = 0;
    float _peak = 0.0f;
    double _sumSquares = 0.0;
    int64_t _windowFrames = 0;
    double _windowSquares = 0.0;
    double _loudestWindow = 0.0, _quietestWindow = -1.0;  // mean squares

    // A fourth-order Butterworth low-pass at LowHz (two biquads) per channel: the energy that
    // passes it is the energy below LowHz.
    struct Biquad {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double Step(double x, double (&z)[2]) const {
            const double y = b0 * x + z[0];
            z[0] = b1 * x - a1 * y + z[1];
            z[1] = b2 * x - a2 * y;
            return y;
        }
    };
    std::array<Biquad, 2> _lowPass{};
    double _lowState[2][2][2] = {};  // [channel][stage]
    double _lowSquares = 0.0;
};

}  // namespace rubble
