#include "app/Bot.h"
#include "app/Hooks.h"
#include "app/PlayRecord.h"

namespace rubble {

void InstallGameHooks() {
    AppHooks& hooks = Hooks();
    hooks.startAutoplay = StartBot;
    hooks.startReport = StartPlayRecord;
    hooks.fillReport = FillPlayReport;
}

}  // namespace rubble
