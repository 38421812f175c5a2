// The mixer rendered offline, with no device: what a caller's buffer receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/services/Audio.h"

using engine::AudioMixer;
using engine::PlayParams;
using engine::SoundId;

namespace {

constexpr int Rate = 1000;  // a low rate keeps the numbers small: a ramp is 5 frames
constexpr int Ramp = 5;

std::vector<float> Constant(int frames, float value) {
    return std::vector<float>(static_cast<size_t>(frames), value);
}

// Renders `frames` stereo frames and returns them.
std::vector<float> Render(AudioMixer& mixer, int frames) {
    std::vector<float> out(2 * static_cast<size_t>(frames), 123.0f);
    mixer.Render(out.data(), frames);
    return out;
}

float Loudest(const std::vector<float>& out, size_t from = 0) {
    float m = 0.0f;
    for (size_t i = from; i < out.size(); ++i)
        m = std::max(m, std::fabs(out[i]));
    return m;
}

TEST(AudioMixerTest, ATriggeredSoundRendersItsSamples) {
    AudioMixer mixer(Rate);
    std::vector<float> ramp;
    for (int i = 0; i < 50; ++i)
        ramp.push_back(0.01f * static_cast<float>(i));
    const SoundId sound = mixer.AddSound("ramp", ramp);
    ASSERT_TRUE(sound.valid());
    EXPECT_EQ(mixer.FindSound("ramp"), sound);
    EXPECT_FALSE(mixer.FindSound("other").valid());

    EXPECT_EQ(Loudest(Render(mixer, 10)), 0.0f) << "nothing plays: silence, buffer overwritten";
    ASSERT_TRUE(mixer.Play(sound));
    EXPECT_EQ(mixer.Plays(sound), 1);
    const std::vector<float> out = Render(mixer, 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_NEAR(out[2 * i], ramp[i], 1e-5f) << "left, frame " << i;
        EXPECT_NEAR(out[2 * i + 1], ramp[i], 1e-5f) << "right, frame " << i;
    }

    // Half volume, an octave up, hard left: every other sample at half level, on one side.
    mixer.Play(sound, {.volume = 0.5f, .pitch = 2.0f, .pan = -1.0f});
    const std::vector<float> shifted = Render(mixer, 20);
    for (int i = 10; i < 20; ++i) {  // past the first voice's last ten frames
        EXPECT_NEAR(shifted[2 * i], 0.5f * std::sqrt(2.0f) * ramp[2 * i], 1e-4f) << i;
        EXPECT_NEAR(shifted[2 * i + 1], 0.0f, 1e-5f) << i;
    }
}

TEST(AudioMixerTest, ASoundEndsAndFreesItsVoice) {
    AudioMixer mixer(Rate);
    const SoundId sound = mixer.AddSound("short", Constant(30, 0.5f));
    const engine::VoiceId voice = mixer.Play(sound);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.ActiveVoices(sound), 1);
    const std::vector<float> out = Render(mixer, 60);
    EXPECT_NEAR(out[2 * 29], 0.5f, 1e-5f);
    EXPECT_EQ(Loudest(out, 2 * 30), 0.0f) << "silent once the samples are through";
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.ActiveVoices(), 0);

    // A loop goes on until stopped, then fades out within the ramp.
    const engine::VoiceId loop = mixer.Play(sound, {.loop = true});
    Render(mixer, 100);
    EXPECT_TRUE(mixer.IsPlaying(loop));
    mixer.Stop(loop);
    const std::vector<float> stopped = Render(mixer, 20);
    EXPECT_GT(Loudest(stopped), 0.0f) << "fades, no click";
    EXPECT_EQ(Loudest(stopped, 2 * Ramp), 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixerTest, TheVoiceCapOfASoundHolds) {
    AudioMixer mixer(Rate);
    const SoundId capped = mixer.AddSound("capped", Constant(1000, 0.1f), {.maxVoices = 2});
    const SoundId other = mixer.AddSound("other", Constant(1000, 0.1f), {.maxVoices = 2});
    engine::VoiceId last;
    for (int i = 0; i < 5; ++i)  // pitches apart, so that none joins another
        last = mixer.Play(capped, {.pitch = 1.0f + 0.01f * static_cast<float>(i)});
    mixer.Play(other);
    Render(mixer, 2 * Ramp);  // those taken over have faded out
    EXPECT_EQ(mixer.ActiveVoices(capped), 2);
    EXPECT_TRUE(mixer.IsPlaying(last)) << "the newest plays; the oldest gave way";
    EXPECT_EQ(mixer.ActiveVoices(other), 1) << "the cap is per sound";
    EXPECT_EQ(mixer.Plays(capped), 5);

    // The whole mixer has a fixed number of voices: more sounds take over the oldest.
    const SoundId many = mixer.AddSound("many", Constant(1000, 0.01f), {.maxVoices = 32});
    for (int i = 0; i < 40; ++i)
        mixer.Play(many, {.pitch = 1.0f + 0.01f * static_cast<float>(i)});
    Render(mixer, 2 * Ramp);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
}

TEST(AudioMixerTest, MuteGivesSilenceAndVoicesGoOnUnheard) {
    AudioMixer mixer(Rate);
    const SoundId hum = mixer.AddSound("hum", Constant(100, 0.25f));
    const engine::VoiceId voice = mixer.Play(hum, {.loop = true});
    EXPECT_NEAR(Loudest(Render(mixer, 20)), 0.25f, 1e-5f);

    mixer.SetMuted(true);
    EXPECT_TRUE(mixer.muted());
    const std::vector<float> fading = Render(mixer, 20);
    EXPECT_EQ(Loudest(fading, 2 * Ramp), 0.0f);
    EXPECT_EQ(Loudest(Render(mixer, 200)), 0.0f);
    const SoundId hit = mixer.AddSound("hit", Constant(100, 0.5f));
    mixer.Play(hit);
    EXPECT_EQ(Loudest(Render(mixer, 50)), 0.0f) << "a sound started while muted is not heard";
    EXPECT_TRUE(mixer.IsPlaying(voice));

    mixer.SetMuted(false);
    Render(mixer, Ramp);
    EXPECT_NEAR(Loudest(Render(mixer, 20)), 0.25f + 0.5f, 1e-5f) << "both come back at once";

    // Muted before anything was heard (a scene that starts muted): no fade, not one sample.
    AudioMixer fresh(Rate);
    fresh.Play(fresh.AddSound("hum", Constant(100, 0.25f)), {.loop = true});
    fresh.SetMuted(true);
    EXPECT_EQ(Loudest(Render(fresh, 20)), 0.0f);
}

// A group's volume fades every voice of it together, those playing and those to come, and leaves
// the other groups alone; the voices go on unheard at 0.
TEST(AudioMixerTest, AGroupFadesItsVoicesTogetherAndLeavesTheOthers) {
    AudioMixer mixer(Rate);
    const int fade = static_cast<int>(AudioMixer::GroupFadeSeconds * Rate);
    const SoundId tune = mixer.AddSound("tune", Constant(100, 0.2f));
    const SoundId hum = mixer.AddSound("hum", Constant(100, 0.1f));
    // Hard left and hard right, so each side hears one group.
    mixer.Play(tune, {.pan = -1.0f, .loop = true, .group = 1});
    const engine::VoiceId humVoice = mixer.Play(hum, {.pan = 1.0f, .loop = true, .group = 2});
    auto side = [](const std::vector<float>& out, int channel, size_t fromFrame = 0) {
        float m = 0.0f;
        for (size_t i = 2 * fromFrame + static_cast<size_t>(channel); i < out.size(); i += 2)
            m = std::max(m, std::fabs(out[i]));
        return m;
    };
    const std::vector<float> full = Render(mixer, 20);
    const float left = side(full, 0), right = side(full, 1);
    ASSERT_GT(left, 0.0f);
    ASSERT_GT(right, 0.0f);
    EXPECT_EQ(mixer.groupVolume(1), 1.0f) << "every group starts at full volume";

    mixer.SetGroupVolume(1, 0.25f);
    mixer.SetGroupVolume(2, 0.0f);
    EXPECT_EQ(mixer.groupVolume(1), 0.25f);
    const std::vector<float> fading = Render(mixer, fade / 2);
    EXPECT_LT(side(fading, 0, fade / 2 - 1), left);
    EXPECT_GT(side(fading, 0, fade / 2 - 1), 0.25f * left) << "a fade, not a step";
    Render(mixer, fade);
    const std::vector<float> ducked = Render(mixer, 20);
    EXPECT_NEAR(side(ducked, 0), 0.25f * left, 1e-5f);
    EXPECT_EQ(side(ducked, 1), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(humVoice)) << "silenced, not stopped";
    mixer.Play(hum, {.pan = 1.0f, .group = 2});
    EXPECT_EQ(side(Render(mixer, 20), 1), 0.0f) << "a sound started in a silent group";

    // A one-shot joins only a voice of its own group.
    const SoundId crash = mixer.AddSound("crash", Constant(50, 0.1f));
    mixer.Play(crash);
    mixer.Play(crash, {.group = 3});
    EXPECT_EQ(mixer.ActiveVoices(crash), 2);

    // Out of range: ignored, or kept in range; a volume that is no number is silence.
    mixer.SetGroupVolume(-1, 0.0f);
    mixer.SetGroupVolume(AudioMixer::MaxGroups, 0.0f);
    EXPECT_EQ(mixer.groupVolume(AudioMixer::MaxGroups), 0.0f);
    EXPECT_EQ(mixer.groupVolume(0), 1.0f);
    EXPECT_TRUE(mixer.Play(crash, {.group = 99}));
    mixer.SetGroupVolume(3, NAN);
    EXPECT_EQ(mixer.groupVolume(3), 0.0f);

    mixer.SetGroupVolume(1, 1.0f);
    mixer.SetGroupVolume(2, 1.0f);
    Render(mixer, fade + 60);  // past the fade and the one-shots
    const std::vector<float> back = Render(mixer, 20);
    EXPECT_NEAR(side(back, 0), left, 1e-5f);
    EXPECT_NEAR(side(back, 1), right, 1e-5f);

    mixer.Clear();
    EXPECT_EQ(mixer.groupVolume(3), 1.0f) << "a cleared mixer starts afresh";
}

// Several parts breaking in one frame start the same samples together: in phase they would add
// up to one sound at the sum of their levels, clipping. They join into one voice, as loud as
// separate sources would be; a later start, or another pitch, is a voice of its own.
TEST(AudioMixerTest, OneShotsStartedTogetherJoinIntoOneVoice) {
    AudioMixer mixer(Rate);
    const SoundId crash = mixer.AddSound("crash", Constant(200, 0.3f), {.maxVoices = 8});
    for (int i = 0; i < 4; ++i)
        mixer.Play(crash);
    EXPECT_EQ(mixer.ActiveVoices(crash), 1);
    EXPECT_EQ(mixer.Plays(crash), 4);
    EXPECT_NEAR(Loudest(Render(mixer, 10)), 0.3f * 2.0f, 1e-4f) << "the root of four, not four";

    Render(mixer, 20);  // past the join window
    mixer.Play(crash);
    mixer.Play(crash, {.pitch = 1.5f});
    mixer.Play(crash, {.pan = 0.5f});
    EXPECT_EQ(mixer.ActiveVoices(crash), 4);
    const engine::VoiceId loop = mixer.Play(crash, {.loop = true});
    EXPECT_TRUE(mixer.IsPlaying(loop)) << "a loop is never joined";
}

// However many loud sounds pile up, the output stays under the limiter's ceiling, and a quiet
// sound after them comes back to its own level once the limiter has let go.
TEST(AudioMixerTest, TheLimiterTurnsAPileUpDownInsteadOfClipping) {
    AudioMixer mixer(Rate);
    const SoundId loud = mixer.AddSound("loud", Constant(100, 0.6f), {.maxVoices = 8});
    const SoundId quiet = mixer.AddSound("quiet", Constant(2000, 0.2f));
    for (int i = 0; i < 6; ++i)
        mixer.Play(loud, {.pitch = 1.0f + 0.001f * static_cast<float>(i)});
    const std::vector<float> pile = Render(mixer, 100);
    EXPECT_LE(Loudest(pile), AudioMixer::LimiterCeiling + 1e-6f);
    EXPECT_GT(Loudest(pile), 0.8f * AudioMixer::LimiterCeiling);

    mixer.Play(quiet);
    Render(mixer, static_cast<int>(10 * AudioMixer::LimiterReleaseSeconds * Rate));
    EXPECT_NEAR(Loudest(Render(mixer, 10)), 0.2f, 1e-3f);
}

TEST(AudioMixerTest, BadInputIsRefusedOrTamed) {
    AudioMixer mixer(Rate);
    EXPECT_FALSE(mixer.Play(SoundId{}));
    EXPECT_FALSE(mixer.Play(SoundId{7}));
    const SoundId empty = mixer.AddSound("empty", {});
    const SoundId odd = mixer.AddSound("odd", {NAN, 2.0f, INFINITY});
    mixer.Play(empty);
    mixer.Play(odd, {.volume = NAN, .pitch = -3.0f, .pan = 9.0f});
    mixer.Play(odd, {.volume = 100.0f, .pitch = INFINITY});
    const std::vector<float> out = Render(mixer, 10);
    for (float s : out) {
        EXPECT_TRUE(std::isfinite(s));
        EXPECT_LE(std::fabs(s), 1.0f) << "the output is clamped";
    }
    mixer.Render(nullptr, 10);
    mixer.Render(std::vector<float>(2).data(), 0);
    for (int i = mixer.soundCount(); i < AudioMixer::MaxSounds; ++i)
        mixer.AddSound("filler", {0.0f});
    EXPECT_FALSE(mixer.AddSound("one too many", {0.0f}).valid());
}

// Samples shared between mixers are played as they are and never written: a bad one is tamed in
// a copy of the mixer's own, and a missing one is an empty sound.
TEST(AudioMixerTest, SharedSamplesStayAsTheyAre) {
    const auto shared = std::make_shared<const std::vector<float>>(Constant(100, 0.25f));
    AudioMixer a(Rate), b(Rate);
    a.Play(a.AddSharedSound("hum", shared), {.loop = true});
    b.Play(b.AddSharedSound("hum", shared), {.loop = true});
    EXPECT_EQ(Loudest(Render(a, 200)), Loudest(Render(b, 200)));
    EXPECT_GT(Loudest(Render(a, 10)), 0.0f);

    const auto bad = std::make_shared<const std::vector<float>>(std::vector<float>{NAN, 0.5f});
    a.Play(a.AddSharedSound("bad", bad));
    for (float s : Render(a, 4))
        EXPECT_TRUE(std::isfinite(s));
    EXPECT_TRUE(std::isnan((*bad)[0])) << "the shared samples are untouched";
    const SoundId none = a.AddSharedSound("none", nullptr);
    EXPECT_TRUE(none.valid());
    EXPECT_EQ(a.Duration(none), 0.0f);
    a.Play(none);
    Render(a, 4);
}

// While a device renders on its own thread, commands wait for it in a fixed queue; a full
// queue drops new commands instead of growing or blocking.
TEST(AudioMixerTest, CommandsWaitForTheRendererInAFixedQueue) {
    AudioMixer mixer(Rate);
    const SoundId sound = mixer.AddSound("tick", Constant(10, 0.1f), {.maxVoices = 32});
    mixer.SetRenderedElsewhere(true);
    ASSERT_TRUE(mixer.Play(sound));
    EXPECT_EQ(mixer.ActiveVoices(), 0) << "not applied before the renderer runs";
    for (int i = 1; i < AudioMixer::QueueCapacity; ++i)
        mixer.Play(sound, {.pitch = 1.0f + 0.01f * static_cast<float>(i % 64)});
    EXPECT_FALSE(mixer.Play(sound)) << "full";
    EXPECT_EQ(mixer.Plays(sound), AudioMixer::QueueCapacity);
    Render(mixer, 1);
    EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::MaxVoices);
    EXPECT_TRUE(mixer.Play(sound)) << "room again";
    mixer.SetRenderedElsewhere(false);
    EXPECT_EQ(mixer.Plays(sound), AudioMixer::QueueCapacity + 1);
}

}  // namespace
