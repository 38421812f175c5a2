#pragma once

// Which release wrote a save: every save carries the game's version and the format of its keys,
// so that a later release can tell an old save from a damaged one, and an older release leaves a
// newer save alone.

#include <string>

namespace engine {
class KeyValueStore;
}

namespace rubble {

// The layout of the saved keys this release writes. A change that old saves must be brought to
// raises it, with its step in StampSave.
inline constexpr int SaveFormat = 1;
// Keys of their own beside the game's: the format (an integer) and the release (text).
inline constexpr const char* SaveFormatKey = "SaveFormat";
inline constexpr const char* GameVersionKey = "GameVersion";

enum class SaveAge {
    Fresh,    // nothing saved yet
    Current,  // this release's format
    Older,    // progress from an earlier format (saves from before the format key have none)
    Newer,    // a later release's format: left untouched
};

SaveAge AgeOf(const engine::KeyValueStore& store);

// Brings a fresh, current or older save to this release's format and version. An older one is
// first copied beside itself (<save>.format<N>.bak), then migrated in place; when the copy
// cannot be made nothing is changed and `why` says so. Not for a newer save.
bool StampSave(engine::KeyValueStore& store, const std::string& version, std::string* why);

}  // namespace rubble
