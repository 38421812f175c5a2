#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/core/ProcessState.h"

namespace engine::Log {
namespace {
struct Switch {
    bool enabled = true;
};
}  // namespace

spdlog::logger& Logger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>(
            "rubble", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        l->set_pattern("[%l] %v");
        return l;
    }();
    return *logger;
}

void SetEnabled(bool enabled) {
    ProcessWide<Switch>().enabled = enabled;
}
bool Enabled() {
    return ProcessWide<Switch>().enabled;
}

}  // namespace engine::Log
