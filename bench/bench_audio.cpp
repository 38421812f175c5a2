// The audio path: the mixer's render of one device block with the game's sounds playing, and a
// frame of a real level scene with and without the game's audio component, with the heap
// allocations of each (the render runs on the device's thread, where it must never allocate).
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/services/Analytics.h"
#include "engine/services/Audio.h"
#include "engine/view/Input.h"
#include "game/GameTypes.h"
#include "game/audio/GameAudio.h"
#include "game/audio/GameSounds.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Demolisher.h"

using namespace engine;

namespace {

constexpr int BlockFrames = 512;  // what the device asks for at a time

void BM_MixerRenderBlock(benchmark::State& state) {
    AudioMixer mixer;
    const game::GameSounds sounds = game::GameSounds::LoadInto(mixer);
    mixer.Play(sounds.music, {.loop = true});
    const VoiceId hum = mixer.Play(sounds.engineHum, {.loop = true});
    const SoundId effects[] = {sounds.ballHit, sounds.partBreak, sounds.itemLand, sounds.itemPaid};
    std::vector<float> out(2 * BlockFrames);
    long allocations = 0, blocks = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        // A busy frame's worth of commands, then the block.
        for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
            mixer.Play(effects[i % 4], {.pitch = 1.0f + 0.05f * static_cast<float>(i % 7)});
        mixer.SetVoice(hum, 0.5f, 1.0f + 0.01f * static_cast<float>(blocks % 50));
        mixer.Render(out.data(), BlockFrames);
        allocations += bench::Allocations() - before;
        ++blocks;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.ActiveVoices();
    state.counters["allocs/block"] =
        blocks ? static_cast<double>(allocations) / static_cast<double>(blocks) : 0.0;
}
BENCHMARK(BM_MixerRenderBlock)->Arg(0)->Arg(4);

// Level 1 with the vehicle driving (the hum follows its speed every frame); the argument
// switches the audio component on (1) or off (0).
void BM_LevelFrame(benchmark::State& state) {
    const std::string savePath =
        (std::filesystem::temp_directory_path() / "rubble-bench-audio.db").string();
    std::filesystem::remove(savePath);
    SetSaveStore(KeyValueStore::Open(savePath));
    RegisterEngineTypes();
    game::RegisterGameTypes(ComponentRegistry::Instance());
    Analytics::UseRecorder();
    SetContentRoot(RUBBLE_CONTENT_DIR);
    {
        World world;
        InstallEngineSystems(world);
        auto& scenes =
            world.AddSystem<SceneManager>(SceneManager::SystemOrder, world, BuildList::Load());
        scenes.LoadSceneNow(1);
        world.RunFrames(10);
        std::vector<game::GameAudio*> audio;
        world.FindObjectsOfType(audio);
        if (audio.size() == 1) audio[0]->SetEnabled(state.range(0) != 0);
        // A finger on the stick, pushing further and easing off, so the hum has a speed to
        // follow; the input's own queue is filled outside the measured part.
        const SceneObject* ring = world.Find("UI/Joystick/Background");
        const Vec2 centre = ring ? Vec2(ring->transform().position()) : Vec2(540, 230);
        Input& input = Input::Of(world);
        input.PushPointer({PointerEvent::Type::Down, 1, centre});
        world.RunFrames(10);
        const Rigidbody* body = game::GameManager::Instance->Demolisher->GetComponent<Rigidbody>();
        float topSpeed = 0.0f;
        long allocations = 0, frames = 0;
        for (auto _ : state) {
            const float push = std::sin(static_cast<float>(frames) * 0.026f);  // there and back
            input.PushPointer({PointerEvent::Type::Move, 1, centre + Vec2(0.0f, 300.0f * push)});
            const long before = bench::Allocations();
            world.Step(1.0f / 60.0f);
            allocations += bench::Allocations() - before;
            ++frames;
            if (body) topSpeed = std::max(topSpeed, glm::length(body->velocity()));
        }
        state.counters["top speed"] = topSpeed;
        state.counters["allocs/frame"] =
            frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
    }
    SetSaveStore(nullptr);
    std::filesystem::remove(savePath);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
