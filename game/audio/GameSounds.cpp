#include "game/audio/GameSounds.h"

#include <array>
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
};

// The recipes read as tables: one layer a line.
// clang-format off

// A dull thud with a knock on top.
Recipe BallHit() {
    return {"BallHit", 0.35f, false, 0.9f, {0.5f, 4}, {
        {.wave = Wave::Sine, .duration = 0.3f, .startHz = 150, .endHz = 45, .attack = 0.002f,
         .decayPower = 2},
        {.wave = Wave::Noise, .duration = 0.08f, .volume = 0.6f, .attack = 0.001f,
         .decayPower = 2, .lowpassStartHz = 1800, .lowpassEndHz = 300},
        {.wave = Wave::Triangle, .duration = 0.06f, .startHz = 320, .endHz = 180,
         .volume = 0.3f, .decayPower = 2},
    }};
}

// A crash, then rubble settling.
Recipe PartBreak() {
    return {"PartBreak", 0.7f, false, 0.9f, {0.5f, 4}, {
        {.wave = Wave::Noise, .duration = 0.6f, .attack = 0.002f, .decayPower = 2.5f,
         .lowpassStartHz = 3000, .lowpassEndHz = 600},
        {.wave = Wave::Sine, .duration = 0.35f, .startHz = 110, .endHz = 40, .volume = 0.8f,
         .decayPower = 2},
        {.wave = Wave::Noise, .start = 0.08f, .duration = 0.15f, .volume = 0.5f,
         .decayPower = 3, .lowpassStartHz = 1500, .seed = 7},
        {.wave = Wave::Noise, .start = 0.18f, .duration = 0.2f, .volume = 0.4f,
         .decayPower = 3, .lowpassStartHz = 1200, .seed = 11},
        {.wave = Wave::Noise, .start = 0.3f, .duration = 0.25f, .volume = 0.3f,
         .decayPower = 3, .lowpassStartHz = 900, .seed = 13},
    }};
}

// A long rumble with crumbling on top: bigger and lower than a part.
Recipe BuildingCollapse() {
    Recipe r{"BuildingCollapse", 1.6f, false, 0.95f, {0.65f, 2}, {
        {.wave = Wave::Noise, .duration = 1.5f, .attack = 0.01f, .decayPower = 1.5f,
         .lowpassStartHz = 1500, .lowpassEndHz = 200},
        {.wave = Wave::Sine, .duration = 1.0f, .startHz = 70, .endHz = 28, .volume = 0.9f,
         .decayPower = 1.5f},
        {.wave = Wave::Noise, .duration = 0.25f, .volume = 0.7f, .decayPower = 3,
         .lowpassStartHz = 2500, .seed = 5},
        {.wave = Wave::Noise, .duration = 1.5f, .volume = 0.6f, .attack = 0.05f,
         .lowpassStartHz = 300, .tremoloHz = 9, .tremoloDepth = 0.6f, .seed = 9},
    }};
    const float crumbles[][2] = {{0.25f, 0.5f}, {0.45f, 0.45f}, {0.7f, 0.4f}, {1.0f, 0.3f}};
    uint32_t seed = 21;
    for (const auto& [at, volume] : crumbles)
        r.layers.push_back({.wave = Wave::Noise, .start = at, .duration = 0.3f, .volume = volume,
                            .decayPower = 3, .lowpassStartHz = 1000, .seed = seed++});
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
// game plays it faster and louder with the vehicle's speed.
Recipe EngineHum() {
    return {"EngineHum", 1.0f, true, 0.8f, {0.07f, 1}, {
        {.wave = Wave::Saw, .duration = 1.0f, .startHz = 50, .endHz = 50, .volume = 0.6f,
         .attack = 0, .decayPower = 0, .lowpassStartHz = 400},
        {.wave = Wave::Sine, .duration = 1.0f, .startHz = 100, .endHz = 100, .volume = 0.35f,
         .attack = 0, .decayPower = 0, .tremoloHz = 25, .tremoloDepth = 0.4f},
        {.wave = Wave::Square, .duration = 1.0f, .startHz = 25, .endHz = 25, .volume = 0.25f,
         .attack = 0, .decayPower = 0, .lowpassStartHz = 200},
        {.wave = Wave::Noise, .duration = 1.0f, .volume = 0.15f, .attack = 0, .decayPower = 0,
         .lowpassStartHz = 600, .tremoloHz = 25, .tremoloDepth = 0.6f, .seed = 17},
    }};
}

// Four bars at 120 beats a minute, C - Am - F - G: bass, a plucked arpeggio, kick and hat.
Recipe Music() {
    Recipe r{"Music", 8.0f, true, 0.7f, {0.22f, 1}, {}};
    constexpr float Beat = 0.5f;
    // Chord tones in semitones from A4, root first.
    const float chords[4][4] = {
        {-9, -5, -2, 3}, {-12, -9, -5, 0}, {-16, -12, -9, -4}, {-14, -10, -7, -2}};
    const int arpeggio[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int bar = 0; bar < 4; ++bar) {
        const float barStart = 4.0f * Beat * static_cast<float>(bar);
        const float* chord = chords[bar];
        const float bassHz = NoteHz(chord[0] - 12.0f);
        for (float beat : {0.0f, 1.5f, 2.0f})
            r.layers.push_back({.wave = Wave::Triangle, .start = barStart + beat * Beat,
                                .duration = 0.4f, .startHz = bassHz, .endHz = bassHz,
                                .volume = 0.5f, .decayPower = 1.5f, .lowpassStartHz = 800});
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float at = barStart + 0.5f * Beat * static_cast<float>(eighth);
            const float hz = NoteHz(chord[arpeggio[eighth]] + 12.0f);
            r.layers.push_back({.wave = Wave::Square, .start = at, .duration = 0.2f,
                                .startHz = hz, .endHz = hz, .volume = 0.18f, .decayPower = 2,
                                .lowpassStartHz = 2000});
            if (eighth % 2 == 1)
                r.layers.push_back({.wave = Wave::Noise, .start = at, .duration = 0.03f,
                                    .volume = 0.08f, .attack = 0.001f, .decayPower = 2,
                                    .seed = static_cast<uint32_t>(100 + eighth)});
        }
        for (float beat : {0.0f, 2.0f})
            r.layers.push_back({.wave = Wave::Sine, .start = barStart + beat * Beat,
                                .duration = 0.15f, .startHz = 120, .endHz = 45, .volume = 0.5f,
                                .attack = 0.002f, .decayPower = 2});
    }
    return r;
}

// clang-format on

std::vector<float> Synthesize(const Recipe& recipe, int rate) {
    std::vector<float> samples =
        engine::Synth::Render(recipe.layers, recipe.seconds, rate, recipe.loop);
    engine::Synth::Normalize(samples, recipe.peak);
    return samples;
}

// The order of GameSounds' fields.
std::array<Recipe, 12> Recipes() {
    return {BallHit(),     PartBreak(), BuildingCollapse(), ItemLand(),
            ItemPaid(),    Purchase(),  PurchaseRefused(),  IslandComplete(),
            IslandSlide(), ButtonTap(), EngineHum(),        Music()};
}

}  // namespace

GameSounds GameSounds::LoadInto(engine::AudioMixer& mixer) {
    // Synthesised once per process at the usual rate: every later scene, and a mixer that was
    // cleared, copies them. The same numbers always make the same samples, so a process reset
    // has nothing to put back here.
    static const int cachedRate = engine::AudioMixer::DefaultSampleRate;
    static const std::vector<std::vector<float>> cached = [] {
        std::vector<std::vector<float>> out;
        for (const Recipe& recipe : Recipes())
            out.push_back(Synthesize(recipe, cachedRate));
        return out;
    }();

    const std::array<Recipe, 12> recipes = Recipes();
    std::array<engine::SoundId, 12> ids;
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Recipe& recipe = recipes[i];
        ids[i] = mixer.FindSound(recipe.name);
        if (ids[i].valid()) continue;
        ids[i] = mixer.AddSound(
            std::string(recipe.name),
            mixer.sampleRate() == cachedRate ? cached[i] : Synthesize(recipe, mixer.sampleRate()),
            recipe.settings);
    }
    return {ids[0], ids[1], ids[2], ids[3], ids[4],  ids[5],
            ids[6], ids[7], ids[8], ids[9], ids[10], ids[11]};
}

}  // namespace game
