#pragma once

#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/core/Routine.h"

namespace game {

// A wait object handed out by Waiters, or none. A routine awaits either: a wait resumes after its
// time, none at the next frame.
template <class Wait>
class WaitHandle {
public:
    WaitHandle() = default;
    explicit WaitHandle(std::shared_ptr<const Wait> wait) : _wait(std::move(wait)) {}

    const Wait* get() const { return _wait.get(); }
    explicit operator bool() const { return _wait != nullptr; }
    bool operator==(const WaitHandle& other) const { return _wait == other._wait; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(engine::Routine::Handle h) const {
        if (_wait)
            _wait->await_suspend(h);
        else
            engine::NextFrame{}.await_suspend(h);
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<const Wait> _wait;  // shared with the cache, or the only owner
};

// Class-wide caches of wait objects, one per distinct duration, so routines that wait the same
// time again and again do not make a new wait each time. Entries are never removed.
class Waiters {
public:
    static constexpr int Capacity = 128;  // initial size of each cache, not a limit

    // A wait of `value` seconds of game time; none for 0 or less. With `cache`, a cached wait of
    // exactly that duration is reused, or the new one is kept for the next call.
    static WaitHandle<engine::WaitSeconds> Wait(float value, bool cache = true);
    // The same in real time, which runs at time scale 0 too.
    static WaitHandle<engine::WaitRealSeconds> WaitUnscaled(float value, bool cache = true);

    static const engine::NextPhysicsStep& NextPhysicsStep();
    static const engine::EndOfFrame& EndFrame();

    static size_t ScaledCount() { return Scaled().size(); }
    static size_t UnscaledCount() { return Unscaled().size(); }

private:
    template <class W>
    using Cache = std::unordered_map<float, std::shared_ptr<const W>>;
    static Cache<engine::WaitSeconds>& Scaled();
    static Cache<engine::WaitRealSeconds>& Unscaled();
    template <class W>
    static WaitHandle<W> Lookup(Cache<W>& cache, float value, bool keep);
};

}  // namespace game
