#include "app/Options.h"

#include "app/ContentLocation.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace rubble {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves `i` past the digits there; gives how many there were.
size_t SkipDigits(std::string_view text, size_t& i) {
    const size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i - start;
}

size_t SkipSign(std::string_view text) {
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

}  // namespace

bool IsDecimalInteger(std::string_view text) {
    size_t i = SkipSign(text);
    return SkipDigits(text, i) > 0 && i == text.size();
}

bool IsDecimalNumber(std::string_view text) {
    size_t i = SkipSign(text);
    size_t digits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += SkipDigits(text, i);
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (SkipDigits(text, i) == 0) return false;
    }
    return i == text.size();
}

namespace {

// The folder a file is to be written into must exist; the file itself need not.
std::string WritableFileCheck(const std::string& path) {
    namespace fs = std::filesystem;
    // An empty argument is refused here, because an empty string later means the option was not
    // given.
    if (path.empty()) return "an empty path";
    // The error_code overloads report failure as false instead of throwing inside the parser.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "'" + path + "' is a directory";
    // A bare name such as "shot.png" has an empty parent and means the current folder, while
    // "out/shot.png" needs "out" to exist.
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec))
        return "folder '" + parent.string() + "' does not exist";
    return {};
}

// Numbers on the command line are decimal. Left to itself the parser reads 0x10 as hex, 010 as
// octal and takes inf or nan for numbers.
CLI::Validator DecimalInteger() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            if (!IsDecimalInteger(v)) return "'" + v + "' is not a whole decimal number";
            // Leading zeros would make the number octal further on.
            const size_t i = v[0] == '+' || v[0] == '-' ? 1 : 0;
            const size_t first = v.find_first_not_of('0', i);
            v.erase(i, (first == std::string::npos ? v.size() - 1 : first) - i);
            return {};
        },
        "", "DECIMAL");
}

CLI::Validator DecimalNumber() {
    return CLI::Validator(
        [](std::string& v) {
            return IsDecimalNumber(v) ? std::string() : "'" + v + "' is not a decimal number";
        },
        "", "DECIMAL");
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Rubble: demolish buildings, collect the rubble, sell it, upgrade.", "rubble"};
    out = Options{};
    out.content = DefaultContentDir();
    app.set_version_flag("--version", std::string("rubble ") + RUBBLE_VERSION);
    int frames = 0;
    double seconds = 0.0;
    int64_t seed = 0;
    app.add_flag("--headless", out.headless, "Run without a window or graphics");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")
                          ->check(CLI::Validator(
                              [](std::string& v) {
                                  int64_t n = 0;
                                  return CLI::detail::lexical_cast(v, n) && n >= 1 && n <= INT32_MAX
                                             ? std::string()
                                             : "needs a whole number of at least 1";
                              },
                              ""))
                          ->transform(DecimalInteger())
                          ->type_name("N");
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Stop after S seconds of game time")
            ->check(CLI::Validator(
                [](std::string& v) {
                    double s = 0.0;
                    return CLI::detail::lexical_cast(v, s) && s > 0.0 && s <= MaxSeconds
                               ? std::string()
                               : "needs a number of seconds above 0 and at most 1e9";
                },
                ""))
            ->transform(DecimalNumber())
            ->type_name("S");
    auto* shotOpt =
        app.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame to FILE")
            ->check(CLI::Validator(WritableFileCheck, ""))
            ->type_name("FILE");
    app.add_option("--save", out.save, "Keep saved progress in FILE instead of the user's save")
        ->check(CLI::Validator(WritableFileCheck, ""))
        ->type_name("FILE");
    app.add_option("--content", out.content, "Content directory (build list, scenes, assets)")
        ->check(CLI::ExistingDirectory)
        ->type_name("DIR")
        ->capture_default_str();
    auto* seedOpt = app.add_option("--seed", seed, "Random seed, for a repeatable run")
                        ->check(CLI::Range(int64_t{0}, int64_t{UINT32_MAX}))
                        ->transform(DecimalInteger())
                        ->type_name("N");
    app.add_flag("--report", out.report, "Print a JSON summary of the run on stdout at exit");
    auto* autoplayOpt = app.add_flag("--autoplay", out.autoplay, "A bot plays the game");
    app.add_option("--autoplay-first-sale", out.autoplayFirstSale,
                   "The bot sells its first N items at once, then visits the shop")
        ->check(CLI::Range(1, 1000))
        ->transform(DecimalInteger())
        ->needs(autoplayOpt)
        ->type_name("N");
    app.add_option("--input", out.input,
                   "Play a script of timed inputs and screenshots from FILE (see InputScript.h)")
        ->check(CLI::ExistingFile);
    app.add_option("--record", out.record,
                   "Write what the player does (keys, stick, taps, in game time) to FILE as an "
                   "--input script; played on a copy of the starting save with the same --seed, "
                   "it repeats the run")
        ->check(CLI::Validator(WritableFileCheck, ""))
        ->type_name("FILE");
    app.add_flag("--check-content", out.checkContent,
                 "Load every scene, prefab and asset of the content, print each problem and exit "
                 "(1 when there is any)");
    app.add_flag("--uncapped", out.uncapped,
                 "Draw frames as fast as they come, without vsync or a frame-rate cap (for "
                 "measuring)")
        ->excludes("--headless");
    app.add_flag("--no-audio", out.noAudio, "Play silent, without opening an audio device");
    app.add_option("--audio-out", out.audioOut,
                   "Render what the game plays into a WAV FILE instead of a sound device (with "
                   "--report, its levels and the plays of each sound)")
        ->check(CLI::Validator(WritableFileCheck, ""))
        ->excludes("--no-audio")
        ->type_name("FILE");
    shotOpt->excludes(app.get_option("--headless"));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; anything else is a usage error.
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (framesOpt->count()) out.frames = frames;
    if (secondsOpt->count()) out.seconds = seconds;
    if (seedOpt->count()) out.seed = static_cast<uint32_t>(seed);
    if (out.headless && !out.frames && !out.seconds) {
        std::fprintf(stderr, "rubble: --headless needs --frames N or --seconds S\n");
        return 2;
    }
    return std::nullopt;
}

}  // namespace rubble
