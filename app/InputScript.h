#pragma once

#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace rubble {

// A script of timed inputs for a scripted play (`--input FILE`), one command a line, each
// starting with the time in seconds at which it happens (decimal numbers, on the real clock,
// which runs on while the game is paused; the times of the lines go forward); `#` starts a
// comment:
//     2.0   key Up down            hold a key (Left Right Up Down W A S D Space Enter Escape;
//                                  Escape opens and closes the pause menu)
//     4.5   key Up up              let it go
//     5.0   stick 90               hold the on-screen stick fully towards 90 degrees (0 is screen
//                                  right, 90 screen up)
//     5.0   stick 0 120            ... and keep turning it by 120 degrees per second
//     9.0   stick off              lift the finger off the stick
//     9.5   tap 540 300            tap the screen at canvas units (1080 x 1920, bottom-left origin)
//     9.6   pointer down 3 540 300 a finger (any id) goes down, moves or comes up at canvas
//     9.7   pointer move 3 560 310 units: what `--record` writes for the stick and the taps
//     9.8   pointer up 3 560 310
//     10.0  shot docs/level.png    write a screenshot (with a window only)
//     12.0  quit                   end the run
// The script is read as it plays, a line at a time, so a long one costs no more memory than a
// short one. A file is checked whole when it is loaded; a pipe is checked as it plays.
class InputScript {
public:
    static constexpr size_t MaxLineLength = 1024;  // without its comment
    static constexpr size_t ReadBlock = 64 * 1024;

    struct Command {
        double time = 0.0;
        std::string verb;
        std::vector<std::string> args;
        int line = 0;
    };

    InputScript();
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // False with the reason (file and line) when the script cannot be read or a line is wrong.
    bool Load(const std::string& path, std::string* problem);
    // The same for a script in memory.
    bool Parse(const std::string& text, const std::string& name, std::string* problem);

    // Plays every command due by the world's game time; call once per frame before the step.
    // `shot` writes a screenshot and reports a problem through the returned text when it fails.
    void Play(engine::World& world, const std::function<bool(const std::string&)>& shot);

    bool quitRequested() const { return _quit; }
    bool done() const { return _ended && !_hasPending; }
    // A line found wrong while playing (a script that could not be checked ahead); the run
    // ends with it.
    const std::string& problem() const { return _problem; }
    // What the reader holds at most at any time: its read block and one line.
    size_t bufferedBytes() const { return _block.size() + _line.capacity() + _pendingBytes; }
    size_t peakBufferedBytes() const { return _peakBuffered; }

private:
    enum class Read { Command, End, Error };

    bool Open(std::unique_ptr<std::istream> in, const std::string& name, bool checkAhead,
              std::string* problem);
    bool Rewind();
    // The next command of the script into `out`; Error sets `_problem`.
    Read Next(Command& out);
    bool NextLine();
    bool ParseLine(Command& c);
    void Steer(engine::World& world, float degrees);
    void Run(engine::World& world, const Command& c,
             const std::function<bool(const std::string&)>& shot);

    std::unique_ptr<std::istream> _in;
    bool _readFrom = false;  // a rewind must seek back
    std::string _name;
    std::vector<char> _block;  // ReadBlock bytes, read from the stream
    size_t _blockPos = 0, _blockEnd = 0;
    std::string _line;
    std::string _timeWord;
    bool _lineTooLong = false;
    int _lineNumber = 0;
    double _lastTime = 0.0;
    Command _pending;
    bool _hasPending = false;
    size_t _pendingBytes = 0;
    size_t _peakBuffered = 0;
    bool _ended = true;
    std::string _problem;

    bool _quit = false;
    bool _holdingStick = false;
    float _stickAngle = 0.0f;
    float _stickTurn = 0.0f;  // degrees per second
    double _stickSince = 0.0;
};

// `--record FILE`: writes what the player does (keys, and every finger on the screen: the stick
// and the taps, the bot's too) as an input script that plays the run again: each input at the
// game time of the frame that takes it. Added as a world system just before the input's own, it
// sees each frame's input as it is dispatched.
class InputRecorder {
public:
    // False with the reason when the file cannot be written.
    static bool Start(engine::World& world, const std::string& path, std::string* problem);
    // Ends the recording with a quit at the run's last frame; false with the reason when the
    // file could not be written whole.
    static bool Finish(engine::World& world, std::string* problem);
};

}  // namespace rubble
