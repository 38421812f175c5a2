/*
 * Keeps the first DataStorage created as Instance; a later duplicate destroys its own scene
 * object.
 */
#include "game/core/DataStorage.h"

namespace game {

void DataStorage::Create() {
    if (Instance) {
        engine::Destroy(sceneObject());
        return;
    }
    Instance = this;
}

}  // namespace game
