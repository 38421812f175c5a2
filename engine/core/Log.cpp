#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <set>
#include <string>

#include "engine/core/ProcessState.h"

namespace engine::Log {
namespace {

struct Switch {
    bool enabled = true;
};

struct Reported {
    std::set<std::string> lines;  // problems written once
};
std::mutex g_reportedMutex;  // problems may come from a background load

spdlog::level::level_enum LevelOf(Level level) {
    switch (level) {
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
        case Level::Problem:
            break;
    }
    return spdlog::level::err;
}

}  // namespace

spdlog::logger& Logger() {
    // Built once, on the first call, so logging during static initialisation finds it ready.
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

void Write(Level level, fmt::string_view format, fmt::format_args args) {
    const std::string line = fmt::vformat(format, args);
    Logger().log(LevelOf(level), spdlog::string_view_t(line));
}

void WriteProblemOnce(fmt::string_view format, fmt::format_args args) {
    std::string line = fmt::vformat(format, args);
    {
        std::lock_guard lock(g_reportedMutex);
        if (!ProcessWide<Reported>().lines.insert(line).second) return;
    }
    Logger().log(spdlog::level::err, spdlog::string_view_t(line));
}

}  // namespace engine::Log
