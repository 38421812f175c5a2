#include "game/core/Settings.h"

#include "engine/data/KeyValueStore.h"
#include "game/core/StoreKeys.h"

namespace game::Settings {

bool SoundOn() {
    return engine::SaveStore().GetInt(StoreKeys::SoundOn, 1) != 0;
}

void SetSoundOn(bool on) {
    engine::SaveStore().SetInt(StoreKeys::SoundOn, on ? 1 : 0);
}

bool VibrationOn() {
    return engine::SaveStore().GetInt(StoreKeys::VibrationOn, 1) != 0;
}

void SetVibrationOn(bool on) {
    engine::SaveStore().SetInt(StoreKeys::VibrationOn, on ? 1 : 0);
}

void ResetProgress() {
    const bool sound = SoundOn();
    const bool vibration = VibrationOn();
    engine::KeyValueStore& store = engine::SaveStore();
    store.DeleteAll();
    SetSoundOn(sound);
    SetVibrationOn(vibration);
}

}  // namespace game::Settings
