#pragma once

#include <spdlog/spdlog.h>

#include <string_view>

namespace engine {

// The engine log. One global switch turns all of it off (the game does so at start-up).
namespace Log {

spdlog::logger& Logger();
void SetEnabled(bool enabled);
bool Enabled();

template <class... A>
void Info(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Enabled()) Logger().info(fmt, std::forward<A>(args)...);
}
template <class... A>
void Warning(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Enabled()) Logger().warn(fmt, std::forward<A>(args)...);
}
template <class... A>
void Error(spdlog::format_string_t<A...> fmt, A&&... args) {
    if (Enabled()) Logger().error(fmt, std::forward<A>(args)...);
}

}  // namespace Log
}  // namespace engine
