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

struct Capture {
    CaptureFn fn;
};
std::mutex g_captureMutex;  // so may captured lines

void Captured(Level level, const std::string& line) {
    if (level == Level::Info) return;
    std::lock_guard lock(g_captureMutex);
    if (const CaptureFn& fn = ProcessWide<Capture>().fn) fn(level, line);
}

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

void SetCapture(CaptureFn capture) {
    std::lock_guard lock(g_captureMutex);
    ProcessWide<Capture>().fn = std::move(capture);
}
bool Capturing() {
    return static_cast<bool>(ProcessWide<Capture>().fn);
}

void Write(Level level, fmt::string_view format, fmt::format_args args) {
    const std::string line = fmt::vformat(format, args);
    Captured(level, line);
    if (level == Level::Problem || Enabled())
        Logger().log(LevelOf(level), spdlog::string_view_t(line));
}

void WriteProblemOnce(fmt::string_view format, fmt::format_args args) {
    std::string line = fmt::vformat(format, args);
    {
        std::lock_guard lock(g_reportedMutex);
        if (!ProcessWide<Reported>().lines.insert(line).second) return;
    }
    Captured(Level::Problem, line);
    Logger().log(spdlog::level::err, spdlog::string_view_t(line));
}

}  // namespace engine::Log
