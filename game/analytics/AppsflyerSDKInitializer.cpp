#include "game/analytics/AppsflyerSDKInitializer.h"

#include <cstdio>

namespace game {

void AppsflyerSDKInitializer::Create() {
    if (_settings) {
        engine::Attribution::Init(_settings->attributionDevKey, _settings->attributionAppId);
        engine::Attribution::Start();
    } else {
        // Straight to stderr: the game switches the engine log off. There is no key to start with.
        std::fprintf(stderr,
                     "AppsflyerSDKInitializer '%s': no analytics settings; the "
                     "attribution SDK is not started\n",
                     sceneObject().name().c_str());
    }
    sceneObject().MarkSurviveSceneLoads();
}

}  // namespace game
