#pragma once

// The player's settings, sound and vibration: kept in the save beside the progress, each change
// committed at once, read at every scene start, so they hold across scene loads and restarts.
namespace game::Settings {

bool SoundOn();
void SetSoundOn(bool on);
bool VibrationOn();
void SetVibrationOn(bool on);

// Forgets all progress (cash, island, levels, upgrades, stats, tutorial, scene) and keeps the
// settings.
void ResetProgress();

}  // namespace game::Settings
