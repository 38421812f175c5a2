#include "game/utils/Waiters.h"

#include "engine/core/ProcessState.h"

namespace game {

template <class W>
WaitHandle<W> Waiters::Lookup(Cache<W>& cache, float value, bool keep) {
    if (!(value > 0.0f)) return {};
    if (auto it = cache.find(value); it != cache.end()) return WaitHandle<W>(it->second);
    auto wait = std::make_shared<const W>(static_cast<double>(value));
    if (keep) cache.emplace(value, wait);
    return WaitHandle<W>(std::move(wait));
}

namespace {
// Both caches, put back empty by a process-state reset.
struct WaitersState {
    WaitersState() {
        scaled.reserve(Waiters::Capacity);
        unscaled.reserve(Waiters::Capacity);
    }
    std::unordered_map<float, std::shared_ptr<const engine::WaitSeconds>> scaled;
    std::unordered_map<float, std::shared_ptr<const engine::WaitRealSeconds>> unscaled;
};
}  // namespace

Waiters::Cache<engine::WaitSeconds>& Waiters::Scaled() {
    return engine::ProcessWide<WaitersState>().scaled;
}

Waiters::Cache<engine::WaitRealSeconds>& Waiters::Unscaled() {
    return engine::ProcessWide<WaitersState>().unscaled;
}

WaitHandle<engine::WaitSeconds> Waiters::Wait(float value, bool cache) {
    return Lookup(Scaled(), value, cache);
}

WaitHandle<engine::WaitRealSeconds> Waiters::WaitUnscaled(float value, bool cache) {
    return Lookup(Unscaled(), value, cache);
}

const engine::NextPhysicsStep& Waiters::NextPhysicsStep() {
    static const engine::NextPhysicsStep wait;
    return wait;
}

const engine::EndOfFrame& Waiters::EndFrame() {
    static const engine::EndOfFrame wait;
    return wait;
}

}  // namespace game
