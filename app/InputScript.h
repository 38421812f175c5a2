#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace rubble {

// A script of timed inputs for a scripted play (`--input FILE`), one command a line, each
// starting with the time in seconds at which it happens (the real clock, which runs on while
// the game is paused); `#` starts a comment:
//     2.0   key Up down            hold a key (Left Right Up Down W A S D Space Enter Escape;
//                                  Escape opens and closes the pause menu)
//     4.5   key Up up              let it go
//     5.0   stick 90               hold the on-screen stick fully towards 90 degrees (0 is screen
//                                  right, 90 screen up)
//     5.0   stick 0 120            ... and keep turning it by 120 degrees per second
//     9.0   stick off              lift the finger off the stick
//     9.5   tap 540 300            tap the screen at canvas units (1080 x 1920, bottom-left origin)
//     10.0  shot docs/level.png    write a screenshot (with a window only)
//     12.0  quit                   end the run
class InputScript {
public:
    struct Command {
        double time = 0.0;
        std::string verb;
        std::vector<std::string> args;
        int line = 0;
    };

    // False with the reason (file and line) when the script cannot be read or a line is wrong.
    bool Load(const std::string& path, std::string* problem);
    bool Parse(const std::string& text, const std::string& name, std::string* problem);

    // Plays every command due by the world's game time; call once per frame before the step.
    // `shot` writes a screenshot and reports a problem through the returned text when it fails.
    void Play(engine::World& world, const std::function<bool(const std::string&)>& shot);

    bool quitRequested() const { return _quit; }
    bool done() const { return _next >= _commands.size(); }

private:
    void Steer(engine::World& world, float degrees);

    std::vector<Command> _commands;
    size_t _next = 0;
    bool _quit = false;
    bool _holdingStick = false;
    float _stickAngle = 0.0f;
    float _stickTurn = 0.0f;  // degrees per second
    double _stickSince = 0.0;
};

}  // namespace rubble
