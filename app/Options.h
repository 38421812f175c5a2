#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rubble {

// The `rubble` command line.
struct Options {
    bool headless = false;          // no window, no GL; a fixed 1/60 s frame time
    std::optional<int> frames;      // stop after this many frames
    std::optional<double> seconds;  // stop once game time reaches this
    std::string screenshot;         // PNG of the last frame
    std::string save;               // key-value store file instead of the user's save
    std::string content;            // content root
    std::optional<uint32_t> seed;   // random seed; a fresh one when not given
    bool report = false;            // JSON summary on stdout at exit
    bool autoplay = false;          // the bot plays
    int autoplayFirstSale = 0;  // the bot sells after its first N items, then shops (0: when full)
    bool uncapped = false;      // windowed: no vsync, no frame pacing (for measuring)
    bool checkContent = false;  // load every content file, print the problems, exit
    std::string input;          // a script of timed inputs and screenshots
    std::string record;         // what the player does, written as such a script
    bool noAudio = false;       // no audio device, even with a window: silent
    std::string audioOut;       // what the game plays, rendered into this WAV file, no device
};

// The longest --seconds run: about 31 years of game time.
inline constexpr double MaxSeconds = 1e9;

// Decimal spellings: digits with an optional sign; a number may have a fraction and an exponent
// (no hex, no inf or nan). The command line and the input scripts take numbers only so.
bool IsDecimalInteger(std::string_view text);
bool IsDecimalNumber(std::string_view text);

// Parses and checks the command line. Returns the exit code when the program should stop here
// (--help: 0; a bad option: 2, with the reason on stderr), nothing when it should run.
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace rubble
