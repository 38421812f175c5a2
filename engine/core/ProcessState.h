#pragma once

// State that outlives every world: service backends, registries, caches, switches. A fresh
// process starts with all of it at its defaults; ProcessState::Reset puts it back there, so a
// test binary can run every case in one process, in any order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

namespace ProcessState {

// Adds a function that puts one holder's state back as a fresh process has it.
void AddReset(std::function<void()> reset);
// Calls every added reset, the latest added first. Only while no world exists and no background
// load runs: resets take no locks.
void Reset();

// Something still alive that a finished test should have let go of: an id that stays the same
// while it lives, and what it is.
struct Leak {
    uint64_t id;
    std::string what;
};
// Adds a check that lists what its holder still keeps alive.
void AddLeakCheck(std::function<void(std::vector<Leak>&)> check);
// What every added check lists now.
std::vector<Leak> Leaks();

}  // namespace ProcessState

// One holder's process-wide state, made on first use and put back to T{} by ProcessState::Reset.
// T is a type of the holder's own (a struct in its source file), so every holder has one.
template <class T>
T& ProcessWide() {
    static T* const state = [] {
        static T value{};
        ProcessState::AddReset([] { value = T{}; });
        return &value;
    }();
    return *state;
}

}  // namespace engine
