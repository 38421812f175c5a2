#pragma once

// The first level of the game's real content, loaded the way the executable loads it, with
// loot lying on the island: what the frame benchmarks measure.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Core.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/SceneManager.h"
#include "game/GameTypes.h"
#include "game/buildings/SomeItem.h"
#include "game/core/DataStorage.h"
#include "game/core/GameManager.h"

namespace bench {

class LevelScene {
public:
    explicit LevelScene(const std::string& tag) {
        savePath =
            (std::filesystem::temp_directory_path() / ("rubble-bench-" + tag + ".db")).string();
        std::filesystem::remove(savePath);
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
        std::filesystem::remove(savePath);
    }

    // Drops `count` loot items from the level's pool on a grid over the island's north part,
    // out of the vehicle's reach, in one frame.
    void DropLoot(int count, float height = 0.3f) {
        game::GameManager* gm = game::GameManager::Instance.Get();
        const game::DataStorage* storage = game::DataStorage::Instance.Get();
        if (!gm || !gm->ItemsPool || !storage || storage->BuildingParams.empty()) return;
        const game::ItemConfigRef config = storage->BuildingParams[0]->ItemConfig;
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const float step = std::min(0.6f, 36.0f / static_cast<float>(side));
        for (int i = 0; i < count; ++i) {
            const engine::Vec3 at(-18.0f + step * static_cast<float>(i % side), height,
                                  -2.0f + step * static_cast<float>(i / side));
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
