#include "engine/services/ServicesTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/services/Analytics.h"

namespace engine {

// Haptics and analytics are called from code; only their settings come from content.
void RegisterServicesTypes(ComponentRegistry& registry) {
    registry.RegisterAsset<AnalyticsSettings>("AnalyticsSettings");
}

}  // namespace engine
