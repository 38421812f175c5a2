#pragma once

// Where tests write: each test has a folder of its own, removed with everything in it when the
// test ends, under one folder per run of the test binary (<TempDir>/rubble-tests-<pid>, removed
// when the run ends). The binary's listener also points XDG_DATA_HOME and XDG_CACHE_HOME into
// the running test's folder, so a default save, an outbox or a shader cache lands there too.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// The running test's folder, made on first use.
const std::string& ScratchDir();
// ScratchDir()/name.
std::string ScratchPath(const std::string& name);

// Binds a Unix socket at dir/name (by a relative name: a scratch folder's path is longer than a
// socket's may be) and returns its path.
std::string MakeUnixSocket(const std::string& dir, const std::string& name);

// Called by the test binary's listener.
void BeginTestScratch(const std::string& testName);
void EndTestScratch();
void EndRunScratch();

// Sets environment variables for a scope and puts back what was there (or its absence).
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const char* name, const std::string& value);
    void Unset(const char* name);
    void Restore();  // early, and for good

private:
    void Keep(const char* name);
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

}  // namespace testenv
