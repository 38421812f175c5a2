// The rubble executable, run as a player or CI would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace {

struct RunOutput {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the binary through the shell with `env` settings and arguments.
RunOutput RunRubble(const std::string& env, const std::string& args) {
    const std::string errPath = ::testing::TempDir() + "rubble-stderr.txt";
    const std::string cmd =
        "env " + env + " '" + RUBBLE_BINARY + "' " + args + " 2>'" + errPath + "'";
    RunOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(errPath);
    return r;
}

// No display and a video driver that does not exist: any use of SDL video would fail.
const std::string NoVideo = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=no-such-driver";

std::string Content() {
    return std::string(" --content '") + RUBBLE_CONTENT_DIR + "'";
}

TEST(RubbleTest, HeadlessRunsTheFramesWithoutVideoAndReports) {
    const RunOutput r = RunRubble(NoVideo, "--headless --frames 30 --seed 7 --report" + Content());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["frames"], 30);
    EXPECT_NEAR(report["gameTime"].get<double>(), 0.5, 1e-6);
    EXPECT_EQ(report["seed"], 7);
    EXPECT_EQ(report["headless"], true);
}

TEST(RubbleTest, SecondsCountGameTime) {
    const RunOutput r = RunRubble(NoVideo, "--headless --seconds 1.5 --report" + Content());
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
        {"--headless --frames ten", "--frames: needs a whole number of at least 1"},
        {"--headless --seconds -1", "--seconds: needs a number of seconds above 0"},
        {"--headless", "--headless needs --frames N or --seconds S"},
        {"--headless --frames 1 --screenshot shot.png", "--headless excludes --screenshot"},
        {"--frames 1 --screenshot /nonexistent/shot.png", "folder '/nonexistent' does not exist"},
        {"--headless --frames 1 --content /nonexistent", "--content: Directory does not exist"},
        {"--headless --frames 1 --seed -4", "--seed"},
        {"--headless --frames 1 --speed 2", "--speed"},
    };
    for (const Case& c : cases) {
        const RunOutput r = RunRubble(NoVideo, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
}

TEST(RubbleTest, OffscreenWindowWritesAScreenshot) {
    const std::string shot = ::testing::TempDir() + "rubble-shot.png";
    std::filesystem::remove(shot);
    const RunOutput r =
        RunRubble("SDL_VIDEODRIVER=offscreen", "--frames 5 --screenshot '" + shot + "'" + Content());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string png = ReadFile(shot);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, right after the signature and chunk header.
    const auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 540);
    EXPECT_EQ(be32(20), 960);
}

}  // namespace
