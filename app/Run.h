#pragma once

#include <memory>

#include "app/Options.h"

namespace engine {
class Window;
class World;
}  // namespace engine

namespace rubble {

// Runs the game as the options say: loads the first scene of the build list, plays it in a
// window (or headless), stops at the frame or game-time limit, the window's close or the game's
// quit request, sends the application quit call, then writes the screenshot and the report.
// Returns the process exit code; problems are reported on stderr.
int RunGame(const Options& options);

// RunGame in its three stages, for hosts that own the frame loop (the browser calls one frame
// at a time).
struct GameSession;
struct GameSessionDeleter {
    void operator()(GameSession* session) const;
};
using GameSessionPtr = std::unique_ptr<GameSession, GameSessionDeleter>;
// Null, with exitCode set, when the run cannot start.
GameSessionPtr StartGame(const Options& options, int& exitCode);
// One frame; false once the run should end.
bool StepGame(GameSession& session);
// The quit call, the screenshot and the report; returns the exit code.
int FinishGame(GameSession& session);
engine::World& SessionWorld(GameSession& session);
// Null when the run is headless.
engine::Window* SessionWindow(GameSession& session);

}  // namespace rubble
