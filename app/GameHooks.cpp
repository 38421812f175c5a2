#include "app/Bot.h"
#include "app/Hooks.h"
#include "app/PlayRecord.h"

namespace rubble {

void InstallGameHooks(const Options& options) {
    AppHooks& hooks = Hooks();
    BotSettings bot;
    bot.firstSale = options.autoplayFirstSale;
    hooks.startAutoplay = [bot](engine::World& world) { StartBot(world, bot); };
    hooks.startReport = StartPlayRecord;
    hooks.fillReport = FillPlayReport;
}

}  // namespace rubble
