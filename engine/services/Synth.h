#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Sounds made from a handful of numbers: oscillator or noise layers, each with a pitch glide,
// an envelope and a low-pass filter, summed into mono samples. Games describe their effects
// this way instead of shipping recordings.
namespace engine::Synth {

enum class Wave : uint8_t { Sine, Triangle, Square, Saw, Noise };

struct Layer {
    Wave wave = Wave::Sine;
    float start = 0.0f;     // seconds into the sound
    float duration = 0.2f;  // seconds
    float startHz = 440.0f;
    float endHz = 440.0f;  // the pitch glides there exponentially over the duration
    float volume = 1.0f;
    float attack = 0.005f;  // seconds to full level
    // The fall from full level to silence at the layer's end: 1 is linear, higher falls
    // sooner. 0 holds the level to the end (a loop's layers).
    float decayPower = 1.0f;
    float lowpassStartHz = 0.0f;  // 0: no filter
    float lowpassEndHz = 0.0f;    // 0: as at the start
    float tremoloHz = 0.0f;       // amplitude wobble: how fast
    float tremoloDepth = 0.0f;    // and how deep, 0..1
    uint32_t seed = 1;            // of the noise
};

// Sums the layers into `seconds` of mono samples. With `loop`, whatever runs past the end
// wraps round to the start, so the sound repeats without a seam.
std::vector<float> Render(std::span<const Layer> layers, float seconds, int sampleRate,
                          bool loop = false);

// Scales the samples so that the loudest is `peak` (silence stays silent).
void Normalize(std::vector<float>& samples, float peak);

// The frequency of a note, in semitones from A4 (440 Hz).
float NoteHz(float semitonesFromA4);

}  // namespace engine::Synth
