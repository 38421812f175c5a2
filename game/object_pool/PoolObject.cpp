/*
 * Hands a pooled component back through the callback that the first Initialize stored.
 */
#include "game/object_pool/PoolObject.h"

namespace game {

void PoolObject::Initialize(std::function<void(PoolObject&)> onReleaseCallback) {
    if (isInitialized) {
        engine::Log::Error("Attempt to Reinitialize Initialized Object");
        return;
    }
    onRelease = std::move(onReleaseCallback);
    isInitialized = true;
}

void PoolObject::Put() {
    if (onRelease) onRelease(*this);
}

void PoolObject::OnDisable() {
    // The callback comes first, so OnObjectDisable runs on an object already handed back.
    if (onRelease) onRelease(*this);
    OnObjectDisable();
}

}  // namespace game
