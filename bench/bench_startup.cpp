// Start-up: the whole `rubble --frames 1` process, windowed (offscreen) and headless, i.e. up to
// and including its first presented frame and the exit after it, beside a bare program that only
// opens an SDL window with a GL context and presents one cleared frame. Medians of 9 runs.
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

double MedianMs(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<double> ms;
    for (int run = 0; run < 10; ++run) {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&files);
        if (run > 0)  // the first run warms the file cache
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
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
    const double bare = MedianMs({self.string(), "--bare"});
    const double windowed = MedianMs({game, "--frames", "1", "--save", save});
    const double headless = MedianMs({game, "--headless", "--frames", "1", "--save", save});
    fs::remove(save);
    std::printf("start to first frame and exit, median of 9 (ms):\n");
    std::printf("  windowed  %7.1f   bare window and one frame %7.1f   budget 120\n", windowed,
                bare);
    std::printf("  headless  %7.1f                                       budget 30\n", headless);
    return windowed < 0 || headless < 0 || bare < 0 ? 1 : 0;
}
