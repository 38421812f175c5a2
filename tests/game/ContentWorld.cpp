#include "tests/game/ContentWorld.h"

#include "engine/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Content.h"
#include "game/GameTypes.h"

namespace game::test {

engine::ComponentRegistry& RegisterAllTypes() {
    engine::RegisterEngineTypes();
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    RegisterGameTypes(registry);
    return registry;
}

ContentWorld::ContentWorld(const std::string& contentRoot) {
    RegisterAllTypes();
    engine::SetContentRoot(contentRoot);
    analytics = &engine::Analytics::UseRecorder();
    engine::InstallEngineSystems(world);
}

engine::SceneManager& ContentWorld::UseScenes(engine::BuildList list) {
    scenes = &world.AddSystem<engine::SceneManager>(engine::SceneManager::SystemOrder, world,
                                                    std::move(list));
    return *scenes;
}

engine::SceneManager& ContentWorld::UseScenes() {
    return UseScenes(engine::BuildList::Load());
}

void RunFrames(engine::World& world, int frames) {
    for (int i = 0; i < frames && !world.quitRequested(); ++i) {
        world.RunFrames(1);
        if (auto* s = world.GetSystem<engine::SceneManager>()) s->FinishBackgroundRead();
    }
}

bool ContentWorld::RunUntilActive(const std::string& scene, int frames) {
    auto active = [&] {
        auto* s = world.GetSystem<engine::SceneManager>();
        return s && s->activeSceneName() == scene;
    };
    for (int i = 0; i < frames && !active(); ++i)
        RunFrames(1);
    return active();
}

}  // namespace game::test
