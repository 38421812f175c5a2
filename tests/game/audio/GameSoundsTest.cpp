// The game's synthesised sounds: each one is there, heard, within range, and the loops join
// without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/services/Audio.h"
#include "game/audio/GameSounds.h"

namespace {

TEST(GameSoundsTest, EverySoundIsSynthesisedOnceAndTheLoopsJoinCleanly) {
    engine::AudioMixer mixer;
    const game::GameSounds sounds = game::GameSounds::LoadInto(mixer);
    const engine::SoundId all[] = {
        sounds.ballHit,        sounds.partBreak,   sounds.buildingCollapse,
        sounds.houseCollapse,  sounds.itemLand,    sounds.itemPaid,
        sounds.cargoFull,      sounds.purchase,    sounds.purchaseRefused,
        sounds.islandComplete, sounds.islandSlide, sounds.buttonTap,
        sounds.engineHum,      sounds.music};
    for (engine::SoundId id : all) {
        ASSERT_TRUE(id.valid());
        EXPECT_GT(mixer.Duration(id), 0.0f);
    }
    EXPECT_EQ(mixer.soundCount(), 14);
    game::GameSounds::LoadInto(mixer);
    EXPECT_EQ(mixer.soundCount(), 14) << "a second scene finds them registered";

    // Each on its own: audible, and never past full scale.
    for (size_t index = 0; index < std::size(all); ++index) {
        engine::AudioMixer solo;
        game::GameSounds::LoadInto(solo);
        const engine::SoundId sound = all[index];  // registered in the same order
        ASSERT_EQ(solo.Duration(sound), mixer.Duration(sound));
        const int frames = static_cast<int>(solo.Duration(sound) * solo.sampleRate());
        const bool loop = sound == sounds.engineHum || sound == sounds.music;
        solo.Play(sound, {.loop = loop});
        std::vector<float> out(2 * static_cast<size_t>(frames) + 2);
        solo.Render(out.data(), frames + 1);
        float loudest = 0.0f, largestStep = 0.0f;
        const size_t end = 2 * static_cast<size_t>(frames);  // the last frame of the sound
        for (size_t i = 0; i + 2 < end; i += 2) {
            loudest = std::max(loudest, std::fabs(out[i]));
            largestStep = std::max(largestStep, std::fabs(out[i + 2] - out[i]));
        }
        EXPECT_GT(loudest, 0.05f) << "sound " << index;
        EXPECT_LT(loudest, 1.0f) << "sound " << index;
        // The frame past the end is the loop's first again: the join is no bigger a step than
        // the sound takes anywhere inside it.
        if (loop) {
            const float join = std::fabs(out[end] - out[end - 2]);
            EXPECT_LE(join, largestStep) << "sound " << index;
        }
    }
}

// The tune runs over a minute before it comes round: shifted by any whole number of bars short of
// its length, it differs from itself (a loop of one phrase would match itself at the phrase's
// length).
TEST(GameSoundsTest, TheMusicRunsOverAMinuteBeforeItRepeats) {
    engine::AudioMixer mixer;
    const game::GameSounds sounds = game::GameSounds::LoadInto(mixer);
    const float seconds = mixer.Duration(sounds.music);
    ASSERT_GE(seconds, 60.0f);
    const int rate = mixer.sampleRate();
    const int frames = static_cast<int>(seconds * static_cast<float>(rate));
    mixer.Play(sounds.music, {.loop = true});
    std::vector<float> out(2 * static_cast<size_t>(frames));
    mixer.Render(out.data(), frames);
    std::vector<float> mono(static_cast<size_t>(frames));
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = out[2 * i];

    constexpr float Bar = 2.0f;  // seconds at 120 beats a minute
    double energy = 0.0;
    for (float s : mono)
        energy += static_cast<double>(s) * s;
    ASSERT_GT(energy, 0.0);
    for (float lag = Bar; lag < seconds - 0.5f * Bar; lag += Bar) {
        const size_t shift = static_cast<size_t>(lag * static_cast<float>(rate));
        double difference = 0.0;
        for (size_t i = 0; i < mono.size(); ++i) {
            const double d = mono[i] - mono[(i + shift) % mono.size()];
            difference += d * d;
        }
        EXPECT_GT(difference / energy, 0.05) << "the tune repeats after " << lag << " s";
    }
}

}  // namespace
