// The executable's save, guarded against what else may be at its path or on it: another
// running game, something that is not a file, a folder or a disk that takes nothing.
#include <gtest/gtest.h>

#include "Scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

// How a child runs: as nobody when the test has root's rights (a read-only folder holds no
// one back otherwise), and with writes past `fileSizeLimit` bytes refused, as on a full disk.
struct Child {
    bool unprivileged = false;
    long fileSizeLimit = -1;  // -1: none
    std::vector<std::string> env;
};

struct Running {
    pid_t pid = -1;
    int err = -1;  // the read end of its stderr: a pipe, which no file size limit stops
};

// Starts the executable with `args`.
Running Start(const std::vector<std::string>& args, const Child& how) {
    int err[2];
    if (pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid != 0) {
        close(err[1]);
        return {pid, err[0]};
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || dup2(err[1], 2) < 0 || dup2(null, 1) < 0 || dup2(null, 0) < 0) _exit(120);
    if (how.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(121);
    if (how.fileSizeLimit >= 0) {
        signal(SIGXFSZ, SIG_IGN);  // a refused write fails instead of ending the process
        const rlimit limit{static_cast<rlim_t>(how.fileSizeLimit),
                           static_cast<rlim_t>(how.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(122);
    }
    for (const std::string& e : how.env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(RUBBLE_BINARY)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(RUBBLE_BINARY, argv.data());
    _exit(123);
}

struct Outcome {
    int exit = -1;  // the exit code, or 128 + the signal that ended it
    std::string err;
};

Outcome Finish(const Running& run) {
    Outcome o;
    char buffer[4096];
    for (ssize_t n; (n = read(run.err, buffer, sizeof buffer)) > 0;)
        o.err.append(buffer, static_cast<size_t>(n));
    close(run.err);
    int status = 0;
    waitpid(run.pid, &status, 0);
    o.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// Plays on `save`; "" for the default save.
Outcome Play(const std::string& save, const std::vector<std::string>& more, const Child& how = {}) {
    std::vector<std::string> args{"--content", RUBBLE_CONTENT_DIR};
    if (!save.empty()) args.insert(args.end(), {"--save", save});
    args.insert(args.end(), more.begin(), more.end());
    return Finish(Start(args, how));
}

const std::vector<std::string> Headless{"--headless", "--frames", "30"};

void MakeSave(const std::string& path, int cash) {
    auto store = engine::KeyValueStore::Open(path);
    store->SetInt("CashAmount", cash);
    store->SetInt("IsTutorialDone", 1);
}

// Every row of the save, as another program reads it ("" for what is not a file: opening a FIFO
// waits for a writer).
std::string Rows(const std::string& path) {
    if (!fs::is_regular_file(path)) return "";
    std::string rows;
    // A folder the reader cannot write takes no -shm: the main file alone is read then, which
    // is the whole of a save that was closed.
    for (const std::string& name : {path, "file:" + path + "?immutable=1"}) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        const int rc = sqlite3_exec(
            db, "SELECT key, quote(value) FROM store ORDER BY key",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += std::string(values[0]) + "=" + values[1] + "\n";
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        if (rc == SQLITE_OK) break;
    }
    return rows;
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct SavePath {
    const char* name;
    // Makes what is at the save path in `dir`; gives the path.
    std::function<std::string(const std::string& dir)> make;
    Child how;
    std::vector<const char*> said;  // in the one line on stderr
    const char* notSaid;            // nor this ("" for nothing)
    bool defaultSave = false;       // the save of the data folder dir/data, not --save
};

TEST(SaveGuardTest, ASavePathThatCannotTakeTheSaveIsNamedInOneLineAndTheGamePlaysOn) {
    const SavePath cases[] = {
        {"Fifo",
         [](const std::string& dir) {
             EXPECT_EQ(mkfifo((dir + "/save.db").c_str(), 0600), 0);
             return dir + "/save.db";
         },
         {},
         {"is not a regular file but a FIFO", "plays from memory"},
         ""},
        {"Socket",
         [](const std::string& dir) { return testenv::MakeUnixSocket(dir, "save.db"); },
         {},
         {"is not a regular file but a socket"},
         ""},
        {"Device",
         [](const std::string&) { return std::string("/dev/null"); },
         {},
         {"'/dev/null' is not a regular file but a character device"},
         ""},
        {"ReadOnlyFolder",
         [](const std::string& dir) {
             MakeSave(dir + "/save.db", 40);
             fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
             return dir + "/save.db";
         },
         {true, -1, {}},
         {"cannot be written", "starts from its saved values", "progress is not saved"},
         "analytics"},
        {"UnusableDataFolder",
         [](const std::string& dir) {
             std::ofstream(dir + "/data") << "a file where the data folder goes";
             return dir + "/data/rubble/save.db";
         },
         {},
         {"cannot be created", "Not a directory", "starts with an empty store"},
         "saved values",
         true},
        {"FullDiskForAFreshSave",
         [](const std::string& dir) { return dir + "/save.db"; },
         {false, 0, {}},
         {"cannot be created", "starts with an empty store"},
         "saved values"},
        {"FullDiskUnderASave",
         [](const std::string& dir) {
             MakeSave(dir + "/save.db", 40);
             return dir + "/save.db";
         },
         {false, 0, {}},
         {"cannot be written", "starts from its saved values"},
         "analytics"},
    };
    for (const SavePath& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = testenv::ScratchPath(c.name);
        fs::create_directories(dir);
        const std::string save = c.make(dir);
        const std::string before = Rows(save);
        const auto listing = Listing(dir);

        Child how = c.how;
        if (c.defaultSave) how.env.push_back("XDG_DATA_HOME=" + dir + "/data");
        const Outcome o = Play(c.defaultSave ? "" : save, Headless, how);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(o.exit, 0) << o.err;
        EXPECT_EQ(Lines(o.err), 1u) << o.err;
        EXPECT_NE(o.err.find(save), std::string::npos) << o.err;
        for (const char* said : c.said)
            EXPECT_NE(o.err.find(said), std::string::npos) << said << "\n" << o.err;
        if (*c.notSaid) {
            EXPECT_EQ(o.err.find(c.notSaid), std::string::npos) << o.err;
        }
        if (c.how.fileSizeLimit < 0) {
            EXPECT_EQ(Listing(dir), listing);
        }
        EXPECT_EQ(Rows(save), before);
    }
    for (const char* beside : {"/dev/null.lock", "/dev/null-wal", "/dev/null-journal"})
        EXPECT_FALSE(fs::exists(beside)) << beside;
}

// The first game holds the save until it is killed; a second one on it leaves its values alone.
TEST(SaveGuardTest, OneGamePerSaveUntilAKillFreesIt) {
    const std::string save = testenv::ScratchPath("save.db");
    MakeSave(save, 777);
    const Running first = Start(
        {"--headless", "--seconds", "100000", "--content", RUBBLE_CONTENT_DIR, "--save", save}, {});
    // The first game has the save once it has made its write-ahead log, and has started once
    // its scene start has written the tutorial's steps and nothing more changes (it writes
    // nothing while it stands idle). The save's stamp comes seconds earlier under a sanitizer.
    for (int i = 0; i < 1500 && !fs::exists(save + "-wal"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string rows = Rows(save);
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string now = Rows(save);
        if (now == rows && now.find("TutorialThirdStep") != std::string::npos) break;
        rows = now;
    }
    EXPECT_NE(rows.find("CashAmount=777"), std::string::npos) << rows;

    const Outcome headless = Play(save, {"--headless", "--frames", "600", "--autoplay"});
    EXPECT_EQ(headless.exit, 2);
    EXPECT_EQ(Lines(headless.err), 1u) << headless.err;
    EXPECT_NE(headless.err.find("save file '" + save + "' is in use by another running game"),
              std::string::npos)
        << headless.err;
    const Outcome windowed = Play(save, {"--frames", "120", "--autoplay", "--no-audio"},
                                  {false, -1, {"SDL_VIDEODRIVER=offscreen"}});
    EXPECT_EQ(windowed.exit, 0) << windowed.err;
    EXPECT_NE(windowed.err.find("is in use by another running game"), std::string::npos)
        << windowed.err;
    EXPECT_EQ(Rows(save), rows);

    kill(first.pid, SIGKILL);
    const Outcome killed = Finish(first);
    EXPECT_EQ(killed.exit, 128 + SIGKILL);
    EXPECT_EQ(killed.err, "");
    const Outcome next = Play(save, Headless);
    EXPECT_EQ(next.exit, 0);
    EXPECT_EQ(next.err, "");
    EXPECT_NE(Rows(save).find("CashAmount=777"), std::string::npos);
}

}  // namespace
