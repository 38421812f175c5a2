#pragma once

#include <functional>

#include "engine/core/Core.h"

namespace game {

// Base of pooled scene components: an instance made by a pool knows how to hand itself back.
class PoolObject : public engine::Component {
public:
    PoolObject() = default;
    // A clone is a new instance: it is not bound to the pool of the object it was copied from.
    PoolObject(const PoolObject& other) : engine::Component(other) {}

    // Binds the release callback once; a second call is refused with an error.
    void Initialize(std::function<void(PoolObject&)> onReleaseCallback);
    // Gives the object back to the pool that made it; does nothing for an unbound object.
    void Put();

protected:
    void OnDisable() override;
    // Runs at the end of the disable step.
    virtual void OnObjectDisable() {}

private:
    std::function<void(PoolObject&)> onRelease;
    bool isInitialized = false;
};

}  // namespace game
