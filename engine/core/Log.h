#pragma once

#include <spdlog/spdlog.h>

#include <functional>
#include <string_view>

namespace engine {

// The engine log. One global switch turns all of it off (the game does so at start-up).
namespace Log {

spdlog::logger& Logger();
void SetEnabled(bool enabled);
bool Enabled();

// Receives every warning and error, formatted, whether the output is switched on or not (a run's
// report lists them). Empty: none.
using CaptureFn = std::function<void(spdlog::level::level_enum, std::string_view)>;
void SetCapture(CaptureFn capture);
bool Capturing();
void Capture(spdlog::level::level_enum level, std::string_view message);

template <class... A>
void Info(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Enabled()) Logger().info(fmt, std::forward<A>(args)...);
}
template <class... A>
void Warning(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Capturing())
        Capture(spdlog::level::warn,
                fmt::vformat(fmt::string_view(fmt), fmt::make_format_args(args...)));
    if (Enabled()) Logger().warn(fmt, std::forward<A>(args)...);
}
template <class... A>
void Error(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Capturing())
        Capture(spdlog::level::err,
                fmt::vformat(fmt::string_view(fmt), fmt::make_format_args(args...)));
    if (Enabled()) Logger().error(fmt, std::forward<A>(args)...);
}

}  // namespace Log
}  // namespace engine
