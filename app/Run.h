#pragma once

#include "app/Options.h"

namespace rubble {

// Runs the game as the options say: loads the first scene of the build list, plays it in a
// window (or headless), stops at the frame or game-time limit, the window's close or the game's
// quit request, sends the application quit call, then writes the screenshot and the report.
// Returns the process exit code; problems are reported on stderr.
int RunGame(const Options& options);

}  // namespace rubble
