#pragma once

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "engine/services/Analytics.h"

namespace game {

// Initialises and starts the attribution SDK at its creation step with the identifiers of its
// settings asset, and survives scene loads. It has no duplicate check: one in every scene would
// start the SDK again at each, so it belongs in the first scene only.
class AppsflyerSDKInitializer final : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("_settings", _settings); }

protected:
    void Create() override;

private:
    engine::AssetRef<engine::AnalyticsSettings> _settings;  // developer key and app id
};

}  // namespace game
