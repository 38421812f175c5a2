// Start-up: `rubble --frames 1 --report`, windowed (offscreen) and headless: the time from the
// program's start to its first presented frame (its report's firstFrameSeconds) and the whole
// process with its exit, beside a bare program that only opens an SDL window with a GL context
// and presents one cleared frame. Medians of 9 runs.
// Usage: bench_startup [path to rubble]  (default: ../app/rubble beside this program)
#include <SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

int BareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL);
    if (!w) return 1;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return 1;
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(w);
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

struct Timing {
    double wallMs = -1.0;        // the whole process
    double firstFrameMs = -1.0;  // from its report, when it gives one
};

Timing Median(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out =
        (std::filesystem::temp_directory_path() / "rubble-bench-startup.json").string();
    std::vector<double> wall, first;
    for (int run = 0; run < 10; ++run) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) return {};
        int status = 0;
        waitpid(pid, &status, 0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        posix_spawn_file_actions_destroy(&files);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
        if (run == 0) continue;  // the first run warms the file cache
        wall.push_back(ms);
        std::ifstream in(out);
        const auto report = nlohmann::json::parse(in, nullptr, false);
        if (report.is_object() && report.contains("firstFrameSeconds"))
            first.push_back(report["firstFrameSeconds"].get<double>() * 1000.0);
    }
    std::filesystem::remove(out);
    std::sort(wall.begin(), wall.end());
    std::sort(first.begin(), first.end());
    Timing t;
    t.wallMs = wall[wall.size() / 2];
    if (!first.empty()) t.firstFrameMs = first[first.size() / 2];
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    if (argc > 1 && std::string(argv[1]) == "--bare") return BareWindow();
    namespace fs = std::filesystem;
    const fs::path self = fs::canonical("/proc/self/exe");
    const std::string game =
        argc > 1 ? argv[1] : (self.parent_path().parent_path() / "app" / "rubble").string();
    const std::string save = (fs::temp_directory_path() / "rubble-bench-startup.db").string();
    const Timing bare = Median({self.string(), "--bare"});
    const Timing windowed = Median({game, "--frames", "1", "--report", "--save", save});
    const Timing headless =
        Median({game, "--headless", "--frames", "1", "--report", "--save", save});
    fs::remove(save);
    std::printf("median of 9 (ms)      first frame   whole process   baseline / budget\n");
    std::printf(
        "  windowed            %9.1f   %13.1f   a bare window and one frame %.1f"
        " (whole process); budget 120\n",
        windowed.firstFrameMs, windowed.wallMs, bare.wallMs);
    std::printf("  headless            %9.1f   %13.1f   budget 30\n", headless.firstFrameMs,
                headless.wallMs);
    return windowed.wallMs < 0 || headless.wallMs < 0 || bare.wallMs < 0 ? 1 : 0;
}
