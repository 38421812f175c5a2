#pragma once

// The first level of the game's real content, loaded the way the executable loads it, with
// loot lying on the island: what the frame benchmarks measure.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/GameTypes.h"
#include "game/buildings/SomeItem.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"

namespace bench {

// The offscreen window a benchmark draws in, without waiting for the display; null, with the
// reason printed, when there is no GL.
inline std::unique_ptr<engine::Window> OpenUncappedWindow() {
    engine::WindowOptions options;
    options.vsync = false;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options, &error);
    if (!window) std::printf("no offscreen GL: %s\n", error.c_str());
    return window;
}

class LevelScene {
public:
    explicit LevelScene(const std::string& tag) {
        savePath =
            (std::filesystem::temp_directory_path() / ("rubble-bench-" + tag + ".db")).string();
        RemoveSave();
        engine::SetSaveStore(engine::KeyValueStore::Open(savePath));
        static bool registered = false;
        if (!registered) {
            engine::RegisterEngineTypes();
            game::RegisterGameTypes(engine::ComponentRegistry::Instance());
            registered = true;
        }
        engine::SetContentRoot(RUBBLE_CONTENT_DIR);
        engine::Random::InitState(1);
        engine::InstallEngineSystems(world);
        scenes = &world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder, world,
                                                        engine::BuildList::Load());
        scenes->LoadSceneNow(1);
        world.RunFrames(5);
    }
    ~LevelScene() {
        engine::SetSaveStore(nullptr);
        RemoveSave();
    }

    // The save with its write-ahead log and index beside it: a log left behind would be taken
    // for a damaged save by the next scene's store.
    void RemoveSave() const {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(savePath + suffix);
    }

    // From now on each frame is drawn into `window`.
    void DrawInto(engine::Window& window) {
        world.AddSystem<engine::RenderSystem>(engine::RenderSystem::SystemOrder, world, window);
    }

    // Drops `count` loot items from the level's pool on a grid over the island's north part,
    // out of the vehicle's reach, in one frame; spots taken by a building are passed over, so
    // the loot comes to rest on open ground. More than a grid's worth goes in layers above.
    void DropLoot(int count, float height = 0.3f) {
        auto* physics = world.GetSystem<engine::PhysicsWorld>();
        game::GameManager* gm = game::GameManager::Instance.Get();
        const game::DataStorage* storage = game::DataStorage::Instance.Get();
        if (!gm || !gm->ItemsPool || !storage || storage->BuildingParams.empty()) return;
        const game::ItemConfigRef config = storage->BuildingParams[0]->ItemConfig;
        constexpr int Side = 60;  // 60 x 60 spots, 0.6 apart, over x -18..18, z -4..32
        int placed = 0;
        for (int i = 0; i < Side * Side * 8 && placed < count; ++i) {
            const int cell = i % (Side * Side);
            const engine::Vec3 at(-18.0f + 0.6f * static_cast<float>(cell % Side),
                                  height + 0.6f * static_cast<float>(i / (Side * Side)),
                                  -4.0f + 0.6f * static_cast<float>(cell / Side));
            if (physics && physics->OverlapSphere(at, 0.28f) > 0) continue;
            ++placed;
            game::SomeItem* item = gm->ItemsPool->Get(at);
            if (!item) break;
            item->Load(config);
            loot.push_back(item);
        }
    }

    std::string savePath;
    engine::World world;
    engine::SceneManager* scenes = nullptr;
    std::vector<game::SomeItem*> loot;
};

}  // namespace bench
