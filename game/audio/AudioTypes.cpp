#include "game/audio/AudioTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "game/audio/GameAudio.h"

namespace game {

void RegisterAudioTypes(engine::ComponentRegistry& registry) {
    registry.Register<GameAudio>("GameAudio")
        .Operation("CargoItemLanded", &GameAudio::CargoItemLanded);
}

}  // namespace game
