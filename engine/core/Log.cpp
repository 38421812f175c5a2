#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::Log {
namespace {
bool g_enabled = true;
CaptureFn& CaptureSlot() {
    static CaptureFn capture;
    return capture;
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
    g_enabled = enabled;
}
bool Enabled() {
    return g_enabled;
}

void SetCapture(CaptureFn capture) {
    CaptureSlot() = std::move(capture);
}
bool Capturing() {
    return static_cast<bool>(CaptureSlot());
}
void Capture(spdlog::level::level_enum level, std::string_view message) {
    if (CaptureSlot()) CaptureSlot()(level, message);
}

}  // namespace engine::Log
