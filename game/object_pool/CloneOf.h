#pragma once

#include "engine/core/Core.h"

namespace game {

// The component of `clone` that corresponds to `original` on the object `clone` was copied from:
// the one at the same place among its object's components, or else the first T on the clone.
// nullptr when the clone has no T at all.
template <class T>
T* CorrespondingComponent(const engine::Component& original, const engine::SceneObject& clone) {
    const engine::SceneObject& source = original.sceneObject();
    const int count = source.componentCount();
    for (int i = 0; i < count; ++i) {
        if (&source.GetComponentAt(i) != &original) continue;
        if (i < clone.componentCount()) {
            engine::Component& candidate = clone.GetComponentAt(i);
            if (&candidate.typeInfo() == &original.typeInfo())
                if (T* typed = dynamic_cast<T*>(&candidate)) return typed;
        }
        break;
    }
    if constexpr (std::is_same_v<T, engine::Transform>) {
        return &clone.transform();
    } else {
        return clone.GetComponent<T>();
    }
}

}  // namespace game
