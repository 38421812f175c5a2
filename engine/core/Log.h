#pragma once

// The engine log. One global switch turns Info, Warning and Error off (the game does so at
// start-up); Problem is never silenced. Formatting happens out of line, so only Log.cpp sees
// spdlog.

#include <fmt/core.h>

namespace spdlog {
class logger;
}

namespace engine::Log {

enum class Level { Info, Warning, Error, Problem };

spdlog::logger& Logger();
void SetEnabled(bool enabled);
bool Enabled();

// Writes one line at `level`, whatever the switch says (the callers check it).
void Write(Level level, fmt::string_view format, fmt::format_args args);
// Writes one problem line unless the same line was written before in this process.
void WriteProblemOnce(fmt::string_view format, fmt::format_args args);

template <class... A>
void Info(fmt::format_string<A...> format, A&&... args) {
    if (Enabled()) Write(Level::Info, format, fmt::make_format_args(args...));
}
template <class... A>
void Warning(fmt::format_string<A...> format, A&&... args) {
    if (Enabled()) Write(Level::Warning, format, fmt::make_format_args(args...));
}
template <class... A>
void Error(fmt::format_string<A...> format, A&&... args) {
    if (Enabled()) Write(Level::Error, format, fmt::make_format_args(args...));
}

// Something a player or maintainer must hear of (a save that cannot be written, a scene that
// cannot load), written whatever the switch says.
template <class... A>
void Problem(fmt::format_string<A...> format, A&&... args) {
    Write(Level::Problem, format, fmt::make_format_args(args...));
}
// A problem met every frame: written the first time its line comes up, then kept quiet.
template <class... A>
void ProblemOnce(fmt::format_string<A...> format, A&&... args) {
    WriteProblemOnce(format, fmt::make_format_args(args...));
}

}  // namespace engine::Log
