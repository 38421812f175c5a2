#pragma once

#include <string>

#include "game/analytics/AnalyticsSingleton.h"

namespace game {

// Starts the social SDK, or tells it the app is active, when it is created and every time the
// application comes back from a pause. Lives from its first scene to the end of the process.
class FacebookManager final : public analytics::Singleton<FacebookManager> {
public:
    // Logs the level-achieved app event for `level`; for the scene's interface to bind.
    void LogAchieveLevelEvent(const std::string& level);

protected:
    void Create() override;
    void OnApplicationPause(bool paused) override;

private:
    static void InitOrActivate();
};

}  // namespace game
