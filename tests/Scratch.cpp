#include "Scratch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testenv {
namespace {

namespace fs = std::filesystem;

struct State {
    std::string root;
    std::string dir;
    bool made = false;
    ScopedEnv env;
};

State& Scratch() {
    static State state;
    return state;
}

const std::string& Root() {
    State& s = Scratch();
    if (s.root.empty())
        s.root = ::testing::TempDir() + "rubble-tests-" + std::to_string(::getpid());
    return s.root;
}

// A test may leave folders it made read-only; they go too.
void RemoveAll(const std::string& dir) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dir, ec))) return;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

}  // namespace

const std::string& ScratchDir() {
    State& s = Scratch();
    if (s.dir.empty()) BeginTestScratch("outside-a-test");
    if (!s.made) {
        std::error_code ec;
        fs::create_directories(s.dir, ec);
        s.made = true;
    }
    return s.dir;
}

std::string ScratchPath(const std::string& name) {
    return ScratchDir() + "/" + name;
}

void BeginTestScratch(const std::string& testName) {
    State& s = Scratch();
    std::string name = testName;
    for (char& c : name)
        if (c == '/') c = '_';
    s.dir = Root() + "/" + name;
    s.made = false;
    RemoveAll(s.dir);
    s.env.Set("XDG_DATA_HOME", s.dir + "/data");
    s.env.Set("XDG_CACHE_HOME", s.dir + "/cache");  // the GL driver's shader cache
}

void EndTestScratch() {
    State& s = Scratch();
    s.env.Restore();
    if (!s.dir.empty()) RemoveAll(s.dir);
    s.dir.clear();
    s.made = false;
}

void EndRunScratch() {
    EndTestScratch();
    RemoveAll(Root());
}

ScopedEnv::~ScopedEnv() {
    Restore();
}

void ScopedEnv::Restore() {
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    _saved.clear();
}

void ScopedEnv::Keep(const char* name) {
    const char* value = std::getenv(name);
    _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnv::Set(const char* name, const std::string& value) {
    Keep(name);
    ::setenv(name, value.c_str(), 1);
}

void ScopedEnv::Unset(const char* name) {
    Keep(name);
    ::unsetenv(name);
}

std::string MakeUnixSocket(const std::string& dir, const std::string& name) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    std::filesystem::current_path(back);
    return dir + "/" + name;
}

}  // namespace testenv
