#include "game/analytics/AppsflyerSDKInitializer.h"

namespace game {

void AppsflyerSDKInitializer::Create() {
    if (_settings) {
        engine::Attribution::Init(_settings->attributionDevKey, _settings->attributionAppId);
        engine::Attribution::Start();
    } else {
        // There is no key to start with.
        engine::Log::Problem(
            "AppsflyerSDKInitializer '{}': no analytics settings; the attribution SDK is not "
            "started",
            sceneObject().name());
    }
    sceneObject().MarkSurviveSceneLoads();
}

}  // namespace game
