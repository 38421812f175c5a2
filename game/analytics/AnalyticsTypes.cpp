#include "game/analytics/AnalyticsTypes.h"

#include "engine/data/ComponentRegistry.h"

#include "game/analytics/AppsflyerSDKInitializer.h"
#include "game/analytics/FacebookManager.h"

namespace game {

void RegisterAnalyticsTypes(engine::ComponentRegistry& registry) {
    registry.Register<AppsflyerSDKInitializer>("AppsflyerSDKInitializer");
    registry.Register<FacebookManager>("FacebookManager")
        .Operation("LogAchieveLevelEvent", &FacebookManager::LogAchieveLevelEvent);
}

}  // namespace game
