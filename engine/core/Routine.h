#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include "engine/core/Coroutine.h"

namespace engine {

class World;

enum class WaitKind : uint8_t {
    None,
    NextFrame,        // resumes after the next frame's updates
    NextPhysicsStep,  // resumes in the next physics step, after the physics-step calls
    EndOfFrame,       // resumes at the end of this frame, before deferred destroys
    GameSeconds,      // game clock (scaled)
    RealSeconds,      // real clock (unscaled): elapses at time scale 0 too
    Until,            // resumes after an update in which the predicate holds
};

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;      // clock value for timed waits
    uint64_t notBefore = 0;  // frame or physics-step count from which the wait may end
    std::function<bool()> predicate;
};

// A timed routine: a C++20 coroutine owned by a component (Component::StartRoutine). It runs
// synchronously up to its first wait. Deactivating or destroying the owner stops it; its frame is
// then destroyed without resuming.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        World* world = nullptr;  // the owner's world, whose clock times the waits
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
        // Frames are kept for reuse (engine/core/Routine.cpp): routines start on every burial,
        // flight and delay, and would otherwise reach the heap each time.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    Handle Release() { return std::exchange(_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    Handle _handle;
};

// Identifies a started routine, for Component::StopRoutine. 0 is never a routine.
using RoutineId = uint64_t;

namespace detail {
void SetWait(Routine::promise_type& routine, WaitKind kind, double seconds);
}

template <WaitKind Kind>
struct SimpleWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h.promise(), Kind, 0.0); }
    void await_resume() const noexcept {}
};

using NextFrame = SimpleWait<WaitKind::NextFrame>;
using NextPhysicsStep = SimpleWait<WaitKind::NextPhysicsStep>;
using EndOfFrame = SimpleWait<WaitKind::EndOfFrame>;

// Waits N seconds of game time (stands still at time scale 0).
struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h.promise(), WaitKind::GameSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

// Waits N seconds of real time (runs at time scale 0 too).
struct WaitRealSeconds {
    explicit WaitRealSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SetWait(h.promise(), WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

// Resumes after the first frame update in which the predicate holds (checked from the next
// frame on).
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SetWait(h.promise(), WaitKind::Until, 0.0);
        h.promise().wait.predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SetWait(h.promise(), WaitKind::Until, 0.0);
        h.promise().wait.predicate = [p = std::move(predicate)] { return !p(); };
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
