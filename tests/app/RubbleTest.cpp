// The rubble executable, run as a player or CI would run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "Scratch.h"
#include "tests/app/RunRubble.h"

#include <stb_image.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using testenv::ReadFile;
using testenv::RunOutput;
using testenv::RunRubble;

// A file of this test's own: tests run in parallel processes.
std::string Scratch(const std::string& name) {
    return testenv::ScratchPath(name);
}

// No display and a video driver that does not exist: any use of SDL video would fail.
const std::string NoVideo = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver";

// Never the user's save.
std::string Save() {
    // The leading space lets callers append this directly to other arguments.
    return " --save '" + Scratch("save.db") + "'";
}

// A small scene of the engine's own components: camera, ground, boxes, a chain, and a UI with a
// bar, a label and a blue image in the bottom-left corner.
std::string Content() {
    return std::string(" --content '") + RUBBLE_TEST_DATA_DIR + "/render'";
}

// Thirty frames must give 0.5 s of game time, which fixes the headless step at 1/60 s. The whole
// of stdout is parsed as JSON, so any other text printed there fails the test.
TEST(RubbleTest, HeadlessRunsTheFramesWithoutVideoAndReports) {
    const RunOutput r =
        RunRubble(NoVideo, "--headless --frames 30 --seed 7 --report" + Content() + Save());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["frames"], 30);
    EXPECT_NEAR(report["gameTime"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(report["seed"], 7);
    EXPECT_EQ(report["headless"], true);
    EXPECT_EQ(report["scene"], "demo");
}

TEST(RubbleTest, AWindowWithoutADisplaySaysSoInOneLineAndExits1) {
    // Neither a display nor a driver asked for: SDL would fall back on one that draws nowhere.
    const RunOutput r = RunRubble("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                  "--frames 5" + Content() + Save());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "rubble: no display found (DISPLAY and WAYLAND_DISPLAY are unset; "
              "SDL_VIDEODRIVER=offscreen draws without one)\n");
}

TEST(RubbleTest, VersionIsPrinted) {
    const RunOutput r = RunRubble(NoVideo, "--version");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("rubble ") + RUBBLE_VERSION + "\n");
}

// Installed under a prefix of its own and started from another folder, the game finds the
// content installed beside it.
TEST(RubbleTest, AnInstalledBinaryPlaysItsOwnContentFromAnyFolder) {
    namespace fs = std::filesystem;
    const fs::path prefix = Scratch("prefix");
    fs::remove_all(prefix);
    const std::string install = "cmake --install '" + std::string(RUBBLE_BUILD_DIR) +
                                "' --prefix '" + prefix.string() + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path bin = prefix / "bin" / "rubble";
    ASSERT_TRUE(fs::exists(bin));
    for (const char* file :
         {"share/rubble/build.json", "share/applications/org.rubblegame.Rubble.desktop",
          "share/metainfo/org.rubblegame.Rubble.metainfo.xml",
          "share/icons/hicolor/512x512/apps/org.rubblegame.Rubble.png",
          "share/icons/hicolor/16x16/apps/org.rubblegame.Rubble.png", "share/man/man6/rubble.6.gz"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;

    const std::string cmd = "cd / && env " + NoVideo + " '" + bin.string() +
                            "' --headless --frames 5 --report" + Save() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    ASSERT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("\"frames\": 5"), std::string::npos) << out;
    fs::remove_all(prefix);
}

// Every option the executable takes is described for players in the README and the man page.
TEST(RubbleTest, HelpReadmeAndManPageNameTheSameOptions) {
    const RunOutput help = RunRubble(NoVideo, "--help");
    ASSERT_EQ(help.exitCode, 0);
    const std::string readme = ReadFile(std::string(RUBBLE_SOURCE_DIR) + "/README.md");
    const std::string man = ReadFile(std::string(RUBBLE_SOURCE_DIR) + "/packaging/rubble.6");
    size_t at = 0;
    int options = 0;
    while ((at = help.out.find("  --", at)) != std::string::npos) {
        at += 2;
        const size_t end = help.out.find_first_of(" :\n", at);
        const std::string option = help.out.substr(at, end - at);
        ++options;
        if (option == "--help") continue;
        EXPECT_NE(readme.find("`" + option), std::string::npos) << option << " is not in README.md";
        std::string manName;  // troff writes each dash escaped
        for (char ch : option)
            manName += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(man.find(manName), std::string::npos) << option << " is not in rubble.6";
    }
    EXPECT_GT(options, 10);
}

TEST(RubbleTest, MissingContentIsNamed) {
    // The folder is created but left empty, so the run gets past the folder itself and fails on
    // the file inside it. That failure exits with 1, while refused options exit with 2.
    const std::string dir = Scratch("empty-content");
    std::filesystem::create_directories(dir);
    const RunOutput r = RunRubble(NoVideo, "--headless --frames 1 --content '" + dir + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("build.json: missing file"), std::string::npos) << r.err;
}

// At 1/60 s a frame, 1.5 s makes 90 frames.
TEST(RubbleTest, SecondsCountGameTime) {
    const RunOutput r =
        RunRubble(NoVideo, "--headless --seconds 1.5 --report" + Content() + Save());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["frames"], 90);
    EXPECT_FALSE(report["stoppedAtFrameCap"].get<bool>());
}

TEST(RubbleTest, BadOptionsAreRefusedWithTheReason) {
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--headless --frames 0", "--frames: needs a whole number of at least 1"},
        {"--headless --frames ten", "--frames: 'ten' is not a whole decimal number"},
        {"--headless --seconds 0x10", "--seconds: '0x10' is not a decimal number"},
        {"--headless --seconds -1", "--seconds: needs a number of seconds above 0"},
        {"--headless --seconds 1e308", "--seconds: needs a number of seconds above 0 and at most"},
        {"--headless --frames 3000000000", "--frames: needs a whole number of at least 1"},
        {"--headless", "--headless needs --frames N or --seconds S"},
        {"--headless --frames 1 --screenshot shot.png", "--headless excludes --screenshot"},
        {"--frames 1 --screenshot /nonexistent/shot.png", "folder '/nonexistent' does not exist"},
        {"--headless --frames 1 --content /nonexistent", "--content: Directory does not exist"},
        {"--headless --frames 1 --record /nonexistent/play.txt",
         "folder '/nonexistent' does not exist"},
        // A stream without line ends is refused, not read for ever.
        {"--headless --frames 5 --input /dev/zero", "/dev/zero:1: a line longer than"},
        {"--headless --frames 1 --seed -4", "--seed"},
        {"--headless --frames 1 --speed 2", "--speed"},
        {"--headless --frames 1 --autoplay-first-sale 3",
         "--autoplay-first-sale requires --autoplay"},
        {"--headless --frames 1 --autoplay --autoplay-first-sale 0", "--autoplay-first-sale"},
    };
    for (const Case& c : cases) {
        const RunOutput r = RunRubble(NoVideo, c.args + Save());
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

// Every level of the build list is built at start-up: one that cannot load ends the start with
// its located message, not a loading screen that never ends.
TEST(RubbleTest, ALevelThatCannotLoadStopsTheStartWithExit1) {
    struct Case {
        const char* name;
        const char* level;  // the level file's text; nullptr: the file is missing
        const char* message;
    };
    const Case cases[] = {
        {"Broken", R"({"objects": [{"name": "Crate", "components": [{"type": "Nope"}]}]})",
         "scenes/level.json: object 'Crate': component 'Nope': unknown component type"},
        {"Overflow",
         R"({"objects": [{"name": "Cam", "components": [{"type": "Camera",
            "fields": {"_fieldOfView": 1e309}}]}]})",
         "scenes/level.json: object 'Cam': component 'Camera': field '_fieldOfView': number 1e309 "
         "is out of range"},
        {"Missing", nullptr, "scenes/level.json: missing file"},
    };
    for (const Case& c : cases) {
        const std::string dir = Scratch(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/scenes");
        std::ofstream(dir + "/build.json")
            << R"({"scenes": ["scenes/boot.json", "scenes/level.json"]})";
        std::ofstream(dir + "/scenes/boot.json") << R"({"objects": [{"name": "Boot"}]})";
        if (c.level) std::ofstream(dir + "/scenes/level.json") << c.level;
        const RunOutput r = RunRubble(
            NoVideo, "--headless --frames 5 --content '" + dir + "' --save '" + dir + "/save.db'");
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
        std::filesystem::remove_all(dir);
    }
}

// A scene, a prefab and an asset nested 100 000 levels deep: each is a located problem.
TEST(RubbleTest, CheckContentNamesEveryFileNestedPastTheLimit) {
    const std::string dir = Scratch("deep");
    const std::string levels = std::string(100000, '[') + std::string(100000, ']');
    const std::pair<const char*, std::string> files[] = {
        {"build.json", R"({"scenes": ["scenes/deep.json"]})"},
        {"scenes/deep.json", R"({"objects": [{"name": "A", "children": )" + levels + "}]}"},
        {"prefabs/deep.json", R"({"objects": [{"name": "B", "children": )" + levels + "}]}"},
        {"assets/deep.json", R"({"type": "Tuning", "fields": {"Next": )" + levels + "}}"},
    };
    for (const auto& [file, text] : files) {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + file).parent_path());
        std::ofstream(dir + "/" + file) << text;
    }
    const RunOutput r = RunRubble(NoVideo, "--check-content --content '" + dir + "'");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    for (const char* file : {"scenes/deep.json", "prefabs/deep.json", "assets/deep.json"})
        EXPECT_NE(r.err.find(std::string(file) + ": line 1, column "), std::string::npos)
            << file << "\n"
            << r.err;
    EXPECT_NE(r.err.find("3 problems"), std::string::npos) << r.err;
}

// A PNG header of 65535 x 65535 pixels: more than stb_image takes.
std::string HugePng() {
    const unsigned char bytes[] = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0,    0,
                                   13,   'I',  'H', 'D', 'R',  0,    0,    0xff, 0xff, 0,    0,
                                   0xff, 0xff, 8,   6,   0,    0,    0,    0x9c, 0x3b, 0x7f, 0x2e};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A picture the game shows that cannot be read stops a windowed start, naming it, as a level
// that cannot load does; the content check gives the same verdict.
TEST(RubbleTest, AWindowedStartWithAPictureThatCannotBeReadExits1NamingIt) {
    const struct {
        const char* picture;  // in the game's content
        const char* bytes;    // nullptr: the file is missing
        const char* verdict;
    } cases[] = {
        {"images/finger.png", nullptr, "missing file"},
        {"images/loading.png", "not a picture", "cannot read the picture: unknown image type"},
        {"images/sound_off.png", "", "cannot read the picture: too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string dir = Scratch("content");
        std::filesystem::remove_all(dir);
        std::filesystem::copy(RUBBLE_CONTENT_DIR, dir, std::filesystem::copy_options::recursive);
        const std::string file = dir + "/" + c.picture;
        std::filesystem::remove(file);
        if (c.bytes) std::ofstream(file, std::ios::binary) << (*c.bytes ? c.bytes : HugePng());
        const std::string line = std::string("rubble: picture ") + c.picture + ": " + c.verdict;

        const RunOutput windowed = RunRubble(
            "SDL_VIDEODRIVER=offscreen", "--frames 5 --no-audio --content '" + dir + "'" + Save());
        EXPECT_EQ(windowed.exitCode, 1) << windowed.err;
        EXPECT_NE(windowed.err.find(line), std::string::npos) << windowed.err;
        const RunOutput headless =
            RunRubble(NoVideo, "--headless --frames 5 --content '" + dir + "'" + Save());
        EXPECT_EQ(headless.exitCode, 0) << "nothing is drawn: " << headless.err;
        if (c.bytes) {
            const RunOutput check = RunRubble(NoVideo, "--check-content --content '" + dir + "'");
            EXPECT_EQ(check.exitCode, 1);
            EXPECT_NE(check.err.find(std::string(c.picture) + ": " + c.verdict), std::string::npos)
                << check.err;
        }
    }
}

// A run on a save of its own keeps its analytics beside that save, out of the player's folder.
TEST(RubbleTest, TheAnalyticsOutboxLivesBesideTheSaveGiven) {
    const std::string dir = Scratch("data");
    const std::string home = Scratch("home");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(dir);
    const RunOutput r =
        RunRubble(NoVideo + " XDG_DATA_HOME='" + home + "'", "--headless --frames 30 --content '" +
                                                                 std::string(RUBBLE_CONTENT_DIR) +
                                                                 "' --save '" + dir + "/save.db'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(ReadFile(dir + "/analytics.jsonl").find("LEVEL_STARTED"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home + "/rubble/analytics.jsonl"));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(home);
}

// What the game plays, rendered offline into a WAV file as long as the run, with its levels in
// the report: the hum and the tune heard from the start, nothing at full scale.
TEST(RubbleTest, AudioOutWritesTheRunAsAWavFileWithItsLevels) {
    const std::string wav = Scratch("run.wav");
    std::filesystem::remove(wav);
    const RunOutput r =
        RunRubble(NoVideo, "--headless --seconds 2 --report --audio-out '" + wav + "' --content '" +
                               std::string(RUBBLE_CONTENT_DIR) + "'" + Save());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string file = ReadFile(wav);
    ASSERT_GE(file.size(), 44u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    const size_t frames = (file.size() - 44) / 4;  // 16-bit stereo
    EXPECT_NEAR(static_cast<double>(frames), 2.0 * 48000, 2.0);
    const nlohmann::json audio = nlohmann::json::parse(r.out)["audio"];
    EXPECT_NEAR(audio["seconds"].get<double>(), 2.0, 0.05);
    EXPECT_EQ(audio["clippedSamples"], 0);
    EXPECT_GT(audio["peakDbfs"].get<double>(), -40.0);
    EXPECT_LT(audio["peakDbfs"].get<double>(), 0.0);
    EXPECT_EQ(audio["plays"]["EngineHum"], 1);
    EXPECT_EQ(audio["plays"]["Music"], 1);

    EXPECT_EQ(
        RunRubble(NoVideo, "--headless --frames 1 --no-audio --audio-out '" + wav + "'" + Save())
            .exitCode,
        2)
        << "a silent run has nothing to write";
}

// No audio driver either: the window plays silent, and says so in one line.
TEST(RubbleTest, OffscreenWindowWritesAScreenshot) {
    const std::string shot = Scratch("shot.png");
    std::filesystem::remove(shot);
    const RunOutput r =
        RunRubble("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver",
                  "--frames 5 --report --screenshot '" + shot + "'" + Content() + Save());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.rfind("rubble: playing silent: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["frames"], 5);
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<uint8_t, void (*)(void*)> png(stbi_load(shot.c_str(), &w, &h, &channels, 3),
                                                  stbi_image_free);
    ASSERT_TRUE(png) << "no PNG at " << shot;
    ASSERT_EQ(w, 540);
    ASSERT_EQ(h, 960);
    const auto at = [&](int x, int y) {
        const uint8_t* p = png.get() + (static_cast<size_t>(y) * w + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto expectNear = [](std::array<int, 3> got, std::array<int, 3> want, const char* what) {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1) << what << " channel " << i;
    };
    // The scene's clear colour at the top, the corner image, the red box in the middle.
    expectNear(at(270, 5), {120, 181, 219}, "clear colour");
    expectNear(at(50, 910), {26, 77, 230}, "corner image");
    const auto box = at(270, 480);
    EXPECT_GT(box[0], 120);
    EXPECT_LT(box[1], 40);
}

}  // namespace
