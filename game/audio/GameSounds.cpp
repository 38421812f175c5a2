#include "game/audio/GameSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/services/Synth.h"

namespace game {

namespace {

using engine::Synth::Layer;
using engine::Synth::NoteHz;
using engine::Synth::Wave;

struct Recipe {
    std::string_view name;
    float seconds;
    bool loop;
    float peak;  // loudest sample after normalising
    engine::SoundSettings settings;
    std::vector<Layer> layers;
    // Stretches copied once the layers are rendered: a bar of a tune that repeats an earlier one
    // is rendered once.
    struct Copy {
        float from, to, seconds;
    };
    std::vector<Copy> copies = {};
};

// The recipes read as tables: one layer a line.
// clang-format off

// A thud with a knock on top. The thud's weight sits above 150 Hz, where a phone's speaker
// still plays.
Recipe BallHit() {
    return {"BallHit", 0.35f, false, 0.9f, {0.5f, 4}, {
        {.wave = Wave::Sine, .duration = 0.3f, .startHz = 320, .endHz = 150, .attack = 0.002f,
         .decayPower = 2.5f},
        {.wave = Wave::Noise, .duration = 0.08f, .volume = 0.6f, .attack = 0.001f,
         .decayPower = 2, .lowpassStartHz = 2400, .lowpassEndHz = 500},
        {.wave = Wave::Triangle, .duration = 0.06f, .startHz = 480, .endHz = 260,
         .volume = 0.4f, .decayPower = 2},
    }};
}

// A crash, then rubble settling.
Recipe PartBreak() {
    return {"PartBreak", 0.7f, false, 0.9f, {0.5f, 4}, {
        {.wave = Wave::Noise, .duration = 0.6f, .attack = 0.002f, .decayPower = 2.5f,
         .lowpassStartHz = 3000, .lowpassEndHz = 600},
        {.wave = Wave::Sine, .duration = 0.3f, .startHz = 240, .endHz = 120, .volume = 0.7f,
         .decayPower = 2.5f},
        {.wave = Wave::Noise, .start = 0.08f, .duration = 0.15f, .volume = 0.5f,
         .decayPower = 3, .lowpassStartHz = 1500, .seed = 7},
        {.wave = Wave::Noise, .start = 0.18f, .duration = 0.2f, .volume = 0.4f,
         .decayPower = 3, .lowpassStartHz = 1200, .seed = 11},
        {.wave = Wave::Noise, .start = 0.3f, .duration = 0.25f, .volume = 0.3f,
         .decayPower = 3, .lowpassStartHz = 900, .seed = 13},
    }};
}

// A long rumble with crumbling on top: bigger and lower than a part, made of the low mids a
// small speaker plays rather than of a sub-bass it cannot.
Recipe Collapse(std::string_view name, float seconds, uint32_t seed) {
    Recipe r{name, seconds, false, 0.95f, {0.65f, 2}, {
        {.wave = Wave::Noise, .duration = seconds - 0.1f, .attack = 0.01f, .decayPower = 1.5f,
         .lowpassStartHz = 2500, .lowpassEndHz = 400, .seed = seed},
        {.wave = Wave::Sine, .duration = 0.8f, .startHz = 200, .endHz = 110, .volume = 0.6f,
         .decayPower = 2},
        {.wave = Wave::Noise, .duration = 0.25f, .volume = 0.7f, .decayPower = 3,
         .lowpassStartHz = 3500, .seed = seed + 1},
        {.wave = Wave::Noise, .duration = seconds - 0.1f, .volume = 0.6f, .attack = 0.05f,
         .lowpassStartHz = 700, .tremoloHz = 9, .tremoloDepth = 0.6f, .seed = seed + 2},
    }};
    // Crumbles spread over the sound's length.
    const float crumbles[][2] = {{0.16f, 0.5f}, {0.28f, 0.45f}, {0.44f, 0.4f}, {0.62f, 0.3f}};
    for (const auto& [at, volume] : crumbles)
        r.layers.push_back({.wave = Wave::Noise, .start = at * seconds, .duration = 0.3f,
                            .volume = volume, .decayPower = 3, .lowpassStartHz = 1600,
                            .seed = ++seed + 20});
    return r;
}

// A single-piece building comes down.
Recipe BuildingCollapse() {
    return Collapse("BuildingCollapse", 1.6f, 5);
}

// The last standing part of a house falls: longer, with the timbers cracking on the way down.
Recipe HouseCollapse() {
    Recipe r = Collapse("HouseCollapse", 2.2f, 40);
    const float cracks[] = {0.0f, 0.12f, 0.3f};
    for (float at : cracks)
        r.layers.push_back({.wave = Wave::Saw, .start = at, .duration = 0.09f, .startHz = 900,
                            .endHz = 260, .volume = 0.35f, .attack = 0.001f, .decayPower = 2,
                            .lowpassStartHz = 3000});
    return r;
}

// The cargo is full: a bright two-note horn, "ding-dong", that says "go and sell".
Recipe CargoFull() {
    Recipe r{"CargoFull", 0.9f, false, 0.85f, {0.6f, 1}, {}};
    const float notes[][2] = {{0.0f, 7}, {0.22f, 3}};  // E5 then C5
    for (const auto& [at, note] : notes) {
        r.layers.push_back({.wave = Wave::Square, .start = at, .duration = 0.5f,
                            .startHz = NoteHz(note), .endHz = NoteHz(note), .volume = 0.45f,
                            .attack = 0.004f, .decayPower = 1.5f, .lowpassStartHz = 2600});
        r.layers.push_back({.wave = Wave::Sine, .start = at, .duration = 0.6f,
                            .startHz = NoteHz(note + 12), .endHz = NoteHz(note + 12),
                            .volume = 0.4f, .attack = 0.002f, .decayPower = 2.5f});
    }
    return r;
}

// A short wooden pop; played higher the fuller the cargo.
Recipe ItemLand() {
    return {"ItemLand", 0.12f, false, 0.8f, {0.5f, 6}, {
        {.wave = Wave::Sine, .duration = 0.09f, .startHz = 520, .endHz = 780,
         .attack = 0.002f, .decayPower = 2},
        {.wave = Wave::Triangle, .duration = 0.05f, .startHz = 1040, .endHz = 1560,
         .volume = 0.3f, .decayPower = 3},
        {.wave = Wave::Noise, .duration = 0.015f, .volume = 0.25f, .attack = 0.001f,
         .decayPower = 2, .lowpassStartHz = 4000},
    }};
}

// The till: two bright bell tones and a click.
Recipe ItemPaid() {
    return {"ItemPaid", 0.35f, false, 0.8f, {0.45f, 4}, {
        {.wave = Wave::Sine, .duration = 0.3f, .startHz = NoteHz(31), .endHz = NoteHz(31),
         .volume = 0.8f, .attack = 0.002f, .decayPower = 2.5f},
        {.wave = Wave::Sine, .start = 0.04f, .duration = 0.3f, .startHz = NoteHz(38),
         .endHz = NoteHz(38), .volume = 0.7f, .attack = 0.002f, .decayPower = 2.5f},
        {.wave = Wave::Triangle, .duration = 0.12f, .startHz = NoteHz(43), .endHz = NoteHz(43),
         .volume = 0.2f, .decayPower = 3},
        {.wave = Wave::Noise, .duration = 0.01f, .volume = 0.3f, .attack = 0.0005f,
         .lowpassStartHz = 6000},
    }};
}

// A rising major arpeggio.
Recipe Purchase() {
    Recipe r{"Purchase", 0.65f, false, 0.85f, {0.6f, 2}, {}};
    const float notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        r.layers.push_back({.wave = Wave::Square, .start = 0.08f * static_cast<float>(i),
                            .duration = 0.3f, .startHz = NoteHz(notes[i]),
                            .endHz = NoteHz(notes[i]), .volume = 0.5f, .decayPower = 1.5f,
                            .lowpassStartHz = 3000});
    r.layers.push_back({.wave = Wave::Sine, .start = 0.24f, .duration = 0.4f,
                        .startHz = NoteHz(15), .endHz = NoteHz(15), .volume = 0.5f,
                        .decayPower = 2});
    return r;
}

// Two low, flat buzzes: "no".
Recipe PurchaseRefused() {
    Recipe r{"PurchaseRefused", 0.35f, false, 0.8f, {0.5f, 2}, {}};
    const float blips[][2] = {{0.0f, 0.12f}, {0.16f, 0.16f}};
    for (const auto& [at, length] : blips) {
        r.layers.push_back({.wave = Wave::Square, .start = at, .duration = length,
                            .startHz = 196, .endHz = 185, .attack = 0.004f, .decayPower = 0.7f,
                            .lowpassStartHz = 1200});
        r.layers.push_back({.wave = Wave::Saw, .start = at, .duration = length, .startHz = 98,
                            .endHz = 92, .volume = 0.6f, .attack = 0.004f, .decayPower = 0.7f,
                            .lowpassStartHz = 900});
    }
    return r;
}

// Three rising notes, then a held major chord with a sparkle.
Recipe IslandComplete() {
    Recipe r{"IslandComplete", 1.8f, false, 0.9f, {0.7f, 1}, {}};
    const float lead[] = {-2, 3, 7};  // G4 C5 E5
    for (int i = 0; i < 3; ++i)
        r.layers.push_back({.wave = Wave::Triangle, .start = 0.13f * static_cast<float>(i),
                            .duration = 0.25f, .startHz = NoteHz(lead[i]),
                            .endHz = NoteHz(lead[i]), .volume = 0.7f, .decayPower = 1.5f});
    const float chord[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (float note : chord)
        r.layers.push_back({.wave = Wave::Triangle, .start = 0.39f, .duration = 1.35f,
                            .startHz = NoteHz(note), .endHz = NoteHz(note), .volume = 0.5f,
                            .attack = 0.01f, .decayPower = 1.2f, .tremoloHz = 5,
                            .tremoloDepth = 0.15f});
    r.layers.push_back({.wave = Wave::Sine, .start = 0.39f, .duration = 0.5f,
                        .startHz = NoteHz(39), .endHz = NoteHz(39), .volume = 0.2f,
                        .decayPower = 3});
    return r;
}

// A slow whoosh over a rumble: the row of islands on the move.
Recipe IslandSlide() {
    return {"IslandSlide", 2.4f, false, 0.8f, {0.55f, 1}, {
        {.wave = Wave::Noise, .duration = 2.4f, .attack = 1.0f, .decayPower = 1.5f,
         .lowpassStartHz = 250, .lowpassEndHz = 1400, .seed = 3},
        {.wave = Wave::Noise, .duration = 2.4f, .volume = 0.8f, .attack = 0.4f,
         .decayPower = 1, .lowpassStartHz = 150, .tremoloHz = 6, .tremoloDepth = 0.5f,
         .seed = 4},
    }};
}

// A soft click.
Recipe ButtonTap() {
    return {"ButtonTap", 0.05f, false, 0.7f, {0.4f, 3}, {
        {.wave = Wave::Sine, .duration = 0.035f, .startHz = 1400, .endHz = 900,
         .attack = 0.001f, .decayPower = 2},
        {.wave = Wave::Noise, .duration = 0.006f, .volume = 0.4f, .attack = 0.0005f,
         .lowpassStartHz = 5000},
    }};
}

// A second of a small diesel, whole-hertz tones only so that it loops without a seam; the
// game plays it faster and louder with the vehicle's speed (0.8 to 1.5 times). The chug is a
// 25 Hz throb on buzzy tones from 200 Hz up: the ear hears a low engine in it while a phone's
// speaker, deaf below 150 Hz, still plays it all.
Recipe EngineHum() {
    return {"EngineHum", 1.0f, true, 0.8f, {0.08f, 1}, {
        {.wave = Wave::Saw, .duration = 1.0f, .startHz = 200, .endHz = 200, .volume = 0.55f,
         .attack = 0, .decayPower = 0, .lowpassStartHz = 1400, .tremoloHz = 25,
         .tremoloDepth = 0.5f},
        {.wave = Wave::Square, .duration = 1.0f, .startHz = 300, .endHz = 300, .volume = 0.2f,
         .attack = 0, .decayPower = 0, .lowpassStartHz = 1000, .tremoloHz = 25,
         .tremoloDepth = 0.3f},
        {.wave = Wave::Sine, .duration = 1.0f, .startHz = 100, .endHz = 100, .volume = 0.12f,
         .attack = 0, .decayPower = 0},
        {.wave = Wave::Noise, .duration = 1.0f, .volume = 0.25f, .attack = 0, .decayPower = 0,
         .lowpassStartHz = 2000, .tremoloHz = 25, .tremoloDepth = 0.7f, .seed = 17},
    }};
}

// Chord tones in semitones from A4, root first; the root doubles as the bass note, which stays
// within E3..D#4 so that a phone's speaker plays it.
constexpr float ChordC[4] = {-9, -5, -2, 3};
constexpr float ChordAm[4] = {-12, -9, -5, 0};
constexpr float ChordF[4] = {-16, -12, -9, -4};
constexpr float ChordG[4] = {-14, -10, -7, -2};
constexpr float ChordEm[4] = {-17, -14, -10, -5};

// Eight bars of the tune: the chords, the arpeggio's order of chord tones over the eighths, and
// the lead's chord tones on the beats (-1: rest), an octave above the arpeggio.
struct Section {
    const float* chords[8];
    int arpeggio[8];
    int lead[4];
    bool hats;
};

// Sixty-four seconds at 120 beats a minute before it comes round again: four sections of eight
// bars, each its own mix of chords, arpeggio, lead and drums.
Recipe Music() {
    constexpr float Beat = 0.5f;
    constexpr float Bar = 4.0f * Beat;
    const Section sections[] = {
        {{ChordC, ChordAm, ChordF, ChordG, ChordC, ChordAm, ChordF, ChordG},
         {0, 1, 2, 3, 2, 1, 2, 3}, {-1, -1, -1, -1}, false},
        {{ChordC, ChordAm, ChordF, ChordG, ChordC, ChordAm, ChordF, ChordG},
         {0, 1, 2, 3, 2, 1, 2, 3}, {3, -1, 2, 1}, true},
        {{ChordF, ChordG, ChordEm, ChordAm, ChordF, ChordG, ChordC, ChordC},
         {0, 2, 1, 3, 0, 2, 1, 3}, {2, 3, -1, 1}, true},
        {{ChordAm, ChordF, ChordC, ChordG, ChordAm, ChordF, ChordG, ChordG},
         {3, 2, 1, 0, 1, 2, 3, 2}, {0, -1, 1, 2}, false},
    };
    constexpr int Bars = 8 * static_cast<int>(std::size(sections));
    Recipe r{"Music", Bar * Bars, true, 0.7f, {0.22f, 1}, {}};
    for (int bar = 0; bar < Bars; ++bar) {
        const Section& section = sections[bar / 8];
        const float barStart = Bar * static_cast<float>(bar);
        const float* chord = section.chords[bar % 8];
        // Every bar keeps within its two seconds, so one that repeats the bar four before it (the
        // same chord; the lead and the drums go by fours) is a copy of that one.
        if (bar % 8 >= 4 && chord == section.chords[bar % 8 - 4]) {
            r.copies.push_back({barStart - 4.0f * Bar, barStart, Bar});
            continue;
        }
        const uint32_t seed = static_cast<uint32_t>(100 * (bar / 8) + 10 * (bar % 4));
        const float bassHz = NoteHz(chord[0]);
        for (float beat : {0.0f, 1.5f, 2.0f})
            r.layers.push_back({.wave = Wave::Triangle, .start = barStart + beat * Beat,
                                .duration = 0.4f, .startHz = bassHz, .endHz = bassHz,
                                .volume = 0.45f, .decayPower = 1.5f, .lowpassStartHz = 1200});
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float at = barStart + 0.5f * Beat * static_cast<float>(eighth);
            const float hz = NoteHz(chord[section.arpeggio[eighth]] + 12.0f);
            r.layers.push_back({.wave = Wave::Square, .start = at, .duration = 0.2f,
                                .startHz = hz, .endHz = hz, .volume = 0.18f, .decayPower = 2,
                                .lowpassStartHz = 2000});
            if (eighth % 2 == 1 || section.hats)
                r.layers.push_back({.wave = Wave::Noise, .start = at, .duration = 0.03f,
                                    .volume = eighth % 2 == 1 ? 0.09f : 0.05f, .attack = 0.001f,
                                    .decayPower = 2,
                                    .seed = 1000 + seed + static_cast<uint32_t>(eighth)});
        }
        // The lead rests in every fourth bar, so each phrase breathes.
        if (bar % 4 != 3)
            for (int beat = 0; beat < 4; ++beat) {
                const int tone = section.lead[(beat + bar) % 4];
                if (tone < 0) continue;
                const float hz = NoteHz(chord[tone] + 24.0f);
                r.layers.push_back({.wave = Wave::Triangle,
                                    .start = barStart + Beat * static_cast<float>(beat),
                                    .duration = 0.45f, .startHz = hz, .endHz = hz,
                                    .volume = 0.22f, .attack = 0.01f, .decayPower = 1.5f,
                                    .tremoloHz = 6, .tremoloDepth = 0.2f});
            }
        // A short, high kick on one and three, a snare on two and four.
        for (float beat : {0.0f, 2.0f})
            r.layers.push_back({.wave = Wave::Sine, .start = barStart + beat * Beat,
                                .duration = 0.1f, .startHz = 260, .endHz = 110, .volume = 0.45f,
                                .attack = 0.002f, .decayPower = 2.5f});
        for (float beat : {1.0f, 3.0f})
            r.layers.push_back({.wave = Wave::Noise, .start = barStart + beat * Beat,
                                .duration = 0.12f, .volume = 0.16f, .attack = 0.001f,
                                .decayPower = 2.5f, .lowpassStartHz = 5000,
                                .seed = 2000 + seed});
    }
    return r;
}

// clang-format on

std::vector<float> Synthesize(const Recipe& recipe, int rate) {
    std::vector<float> samples =
        engine::Synth::Render(recipe.layers, recipe.seconds, rate, recipe.loop);
    const auto sample = [rate](float seconds) {
        return static_cast<size_t>(std::lround(seconds * static_cast<float>(rate)));
    };
    for (const Recipe::Copy& copy : recipe.copies) {
        const size_t from = sample(copy.from), to = sample(copy.to), length = sample(copy.seconds);
        if (std::max(from, to) + length <= samples.size())
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(from), length,
                        samples.begin() + static_cast<std::ptrdiff_t>(to));
    }
    engine::Synth::Normalize(samples, recipe.peak);
    return samples;
}

constexpr size_t SoundCount = 14;

// The order of GameSounds' fields.
std::array<Recipe, SoundCount> Recipes() {
    return {BallHit(),         PartBreak(),      BuildingCollapse(), HouseCollapse(),
            ItemLand(),        ItemPaid(),       CargoFull(),        Purchase(),
            PurchaseRefused(), IslandComplete(), IslandSlide(),      ButtonTap(),
            EngineHum(),       Music()};
}

}  // namespace

GameSounds GameSounds::LoadInto(engine::AudioMixer& mixer) {
    // Synthesised once per process at the usual rate and shared by every later scene and
    // every mixer (the tune alone is a dozen megabytes). The same numbers always make the same
    // samples, so a process reset has nothing to put back here.
    using Samples = std::shared_ptr<const std::vector<float>>;
    static const int cachedRate = engine::AudioMixer::DefaultSampleRate;
    static const std::vector<Samples> cached = [] {
        std::vector<Samples> out;
        for (const Recipe& recipe : Recipes())
            out.push_back(
                std::make_shared<const std::vector<float>>(Synthesize(recipe, cachedRate)));
        return out;
    }();

    const std::array<Recipe, SoundCount> recipes = Recipes();
    std::array<engine::SoundId, SoundCount> ids;
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Recipe& recipe = recipes[i];
        ids[i] = mixer.FindSound(recipe.name);
        if (ids[i].valid()) continue;
        ids[i] = mixer.AddSharedSound(std::string(recipe.name),
                                      mixer.sampleRate() == cachedRate
                                          ? cached[i]
                                          : std::make_shared<const std::vector<float>>(
                                                Synthesize(recipe, mixer.sampleRate())),
                                      recipe.settings);
    }
    return {ids[0], ids[1], ids[2], ids[3],  ids[4],  ids[5],  ids[6],
            ids[7], ids[8], ids[9], ids[10], ids[11], ids[12], ids[13]};
}

}  // namespace game
