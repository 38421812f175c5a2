#include "app/Hooks.h"

#include "engine/core/ProcessState.h"

namespace rubble {

AppHooks& Hooks() {
    return engine::ProcessWide<AppHooks>();
}

}  // namespace rubble
