#include "engine/services/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::Synth {

namespace {
constexpr float TwoPi = 6.28318531f;

float Oscillator(Wave wave, float phase, uint32_t& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(TwoPi * phase);
        case Wave::Triangle:
            return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            return static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
    }
    return 0.0f;
}

float Glide(float from, float to, float t) {
    if (from <= 0.0f || to <= 0.0f) return from + (to - from) * t;
    return from * std::pow(to / from, t);
}

void RenderLayer(const Layer& layer, std::vector<float>& out, int rate, bool loop) {
    const int total = static_cast<int>(out.size());
    const int first = static_cast<int>(std::lround(std::max(layer.start, 0.0f) * rate));
    const int length = static_cast<int>(std::lround(std::max(layer.duration, 0.0f) * rate));
    if (length <= 0 || total == 0) return;
    const float attack = std::max(layer.attack, 0.0f);
    const float lowEnd = layer.lowpassEndHz > 0.0f ? layer.lowpassEndHz : layer.lowpassStartHz;
    const bool glides = layer.startHz != layer.endHz;
    const bool sweeps = layer.lowpassStartHz != lowEnd;
    const float fr = static_cast<float>(rate);
    const auto lowpassCoefficient = [fr](float cutoff) {
        return 1.0f - std::exp(-TwoPi * cutoff / fr);
    };
    const float a = lowpassCoefficient(layer.lowpassStartHz);
    uint32_t noise = layer.seed;
    float phase = 0.0f;
    float filtered = 0.0f;
    // The slow parts (envelope, tremolo, pitch glide, filter sweep) are worked out at a control
    // rate of one value every ControlStep samples and joined by straight lines in between: far
    // cheaper than a power, a cosine and an exponential per sample, and smooth to the ear.
    struct Control {
        float envelope = 1.0f;
        float step = 0.0f;  // phase advance per sample
        float lowpass = 0.0f;
    };
    const auto controlAt = [&](int i) {
        Control c;
        const float seconds = static_cast<float>(i) / fr;
        const float t = std::min(static_cast<float>(i) / static_cast<float>(length), 1.0f);
        if (seconds < attack) {
            c.envelope = seconds / attack;
        } else if (layer.decayPower > 0.0f) {
            const float fall = (seconds - attack) / std::max(layer.duration - attack, 1e-6f);
            const float left = std::max(1.0f - fall, 0.0f);
            c.envelope = layer.decayPower == 1.0f ? left : std::pow(left, layer.decayPower);
        }
        if (layer.tremoloDepth > 0.0f)
            c.envelope *= 1.0f - layer.tremoloDepth * 0.5f *
                                     (1.0f - std::cos(TwoPi * layer.tremoloHz * seconds));
        c.step = (glides ? Glide(layer.startHz, layer.endHz, t) : layer.startHz) / fr;
        c.lowpass = sweeps ? lowpassCoefficient(Glide(layer.lowpassStartHz, lowEnd, t)) : a;
        return c;
    };
    const auto next = [&](float step, float coefficient) {
        float x = Oscillator(layer.wave, phase, noise);
        phase += step;
        phase -= std::floor(phase);
        if (layer.lowpassStartHz > 0.0f) {
            filtered += coefficient * (x - filtered);
            x = filtered;
        }
        return x;
    };
    // A layer that spans a whole loop runs one lap unheard first, so its filter has settled
    // where the loop joins (whole-hertz tones come back to the same phase after a second).
    if (loop && first == 0 && length >= total) {
        const float step = layer.startHz / fr;
        for (int i = 0; i < total; ++i)
            next(step, a);
    }

    constexpr int ControlStep = 16;
    Control from = controlAt(0);
    Control to = controlAt(ControlStep);
    for (int i = 0; i < length; ++i) {
        int at = first + i;
        if (at >= total) {
            if (!loop) break;
            at %= total;
        }
        const int within = i % ControlStep;
        if (within == 0 && i > 0) {
            from = to;
            to = controlAt(i + ControlStep);
        }
        const float k = static_cast<float>(within) / static_cast<float>(ControlStep);
        const float envelope = from.envelope + (to.envelope - from.envelope) * k;
        const float step = from.step + (to.step - from.step) * k;
        const float coefficient = from.lowpass + (to.lowpass - from.lowpass) * k;
        out[static_cast<size_t>(at)] += next(step, coefficient) * envelope * layer.volume;
    }
}
}  // namespace

std::vector<float> Render(std::span<const Layer> layers, float seconds, int sampleRate, bool loop) {
    const int rate = std::max(sampleRate, 1);
    std::vector<float> out(static_cast<size_t>(std::lround(std::max(seconds, 0.0f) * rate)));
    for (const Layer& layer : layers)
        RenderLayer(layer, out, rate, loop);
    return out;
}

void Normalize(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (float s : samples)
        loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float scale = peak / loudest;
    for (float& s : samples)
        s *= scale;
}

float NoteHz(float semitonesFromA4) {
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

}  // namespace engine::Synth
