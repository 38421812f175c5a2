#include "game/analytics/FacebookManager.h"

#include "engine/services/Analytics.h"

namespace game {

void FacebookManager::Create() {
    analytics::Singleton<FacebookManager>::Create();
    // An unregistered second manager still runs its SDK steps: the SDK tolerates them.
    InitOrActivate();
}

void FacebookManager::OnApplicationPause(bool paused) {
    if (!paused) InitOrActivate();
}

void FacebookManager::InitOrActivate() {
    if (engine::Social::IsInitialized())
        engine::Social::ActivateApp();
    else
        engine::Social::Init([] { engine::Social::ActivateApp(); });
}

void FacebookManager::LogAchieveLevelEvent(const std::string& level) {
    engine::Social::LogAppEvent("fb_mobile_level_achieved", 0.0f, {{"fb_level", level}});
}

}  // namespace game
