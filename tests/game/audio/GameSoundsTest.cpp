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
        sounds.ballHit,     sounds.partBreak, sounds.buildingCollapse, sounds.itemLand,
        sounds.itemPaid,    sounds.purchase,  sounds.purchaseRefused,  sounds.islandComplete,
        sounds.islandSlide, sounds.buttonTap, sounds.engineHum,        sounds.music};
    for (engine::SoundId id : all) {
        ASSERT_TRUE(id.valid());
        EXPECT_GT(mixer.Duration(id), 0.0f);
    }
    EXPECT_EQ(mixer.soundCount(), 12);
    game::GameSounds::LoadInto(mixer);
    EXPECT_EQ(mixer.soundCount(), 12) << "a second scene finds them registered";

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

}  // namespace
