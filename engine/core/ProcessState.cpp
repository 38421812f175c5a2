#include "engine/core/ProcessState.h"

#include <mutex>
#include <vector>

namespace engine::ProcessState {
namespace {

struct Resets {
    std::mutex mutex;  // holders may be first used on a background thread
    std::vector<std::function<void()>> list;
    std::vector<std::function<void(std::vector<Leak>&)>> leakChecks;
};

Resets& All() {
    static Resets resets;
    return resets;
}

}  // namespace

void AddReset(std::function<void()> reset) {
    Resets& r = All();
    std::lock_guard lock(r.mutex);
    r.list.push_back(std::move(reset));
}

void Reset() {
    std::vector<std::function<void()>> list;
    {
        Resets& r = All();
        std::lock_guard lock(r.mutex);
        list = r.list;  // a reset may touch a holder for the first time, which adds one
    }
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)();
}

void AddLeakCheck(std::function<void(std::vector<Leak>&)> check) {
    Resets& r = All();
    std::lock_guard lock(r.mutex);
    r.leakChecks.push_back(std::move(check));
}

std::vector<Leak> Leaks() {
    std::vector<std::function<void(std::vector<Leak>&)>> checks;
    {
        Resets& r = All();
        std::lock_guard lock(r.mutex);
        checks = r.leakChecks;
    }
    std::vector<Leak> leaks;
    for (const auto& check : checks)
        check(leaks);
    return leaks;
}

}  // namespace engine::ProcessState
