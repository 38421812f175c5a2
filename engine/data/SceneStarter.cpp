#include "engine/data/SceneStarter.h"

#include "engine/data/SceneManager.h"

namespace engine {

void SceneStarter::Start() {
    SceneManager* scenes = world().GetSystem<SceneManager>();
    if (!scenes) {
        Log::Error("SceneStarter '{}': the world has no scene manager to load scene {}", name(),
                   _sceneIndex);
        return;
    }
    // An index outside the build list is refused there, with a message naming it.
    scenes->LoadScene(_sceneIndex);
}

}  // namespace engine
