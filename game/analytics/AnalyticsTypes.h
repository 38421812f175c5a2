#pragma once

#include "engine/data/ComponentRegistry.h"

namespace game {

// The analytics start-up components.
void RegisterAnalyticsTypes(engine::ComponentRegistry& registry);

}  // namespace game
