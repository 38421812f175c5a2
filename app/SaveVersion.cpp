#include "app/SaveVersion.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/data/KeyValueStore.h"
#include "game/core/StoreKeys.h"

namespace rubble {
namespace {

using game::StoreKeys;

// Keys every played save has one of: progress, as opposed to a store that only holds settings.
constexpr std::string_view ProgressKeys[] = {StoreKeys::CashAmount,
                                             StoreKeys::CurrentSceneNumber,
                                             StoreKeys::CurrentIslandNumber,
                                             StoreKeys::LevelCounter,
                                             StoreKeys::IsTutorialDone,
                                             StoreKeys::TutorialFirstStep,
                                             StoreKeys::TutorialSecondStep,
                                             StoreKeys::TutorialThirdStep,
                                             StoreKeys::CanUseShop,
                                             StoreKeys::Speed,
                                             StoreKeys::Damage,
                                             StoreKeys::MaxStack,
                                             StoreKeys::BodySpeed,
                                             StoreKeys::SpeedLevel,
                                             StoreKeys::DamageLevel,
                                             StoreKeys::StackLevel,
                                             StoreKeys::BodySpeedLevel};

int StoredFormat(const engine::KeyValueStore& store) {
    // A format key of another kind reads 0: older than any format written.
    return store.HasKey(SaveFormatKey) ? store.GetInt(SaveFormatKey, 0) : 0;
}

}  // namespace

SaveAge AgeOf(const engine::KeyValueStore& store) {
    const int format = StoredFormat(store);
    if (format > SaveFormat) return SaveAge::Newer;
    if (format == SaveFormat) return SaveAge::Current;
    for (std::string_view key : ProgressKeys)
        if (store.HasKey(key)) return SaveAge::Older;
    return store.HasKey(SaveFormatKey) ? SaveAge::Older : SaveAge::Fresh;
}

bool StampSave(engine::KeyValueStore& store, const std::string& version, std::string* why) {
    const SaveAge age = AgeOf(store);
    if (age == SaveAge::Newer) {
        if (why) *why = "the save is of a newer format";
        return false;
    }
    if (age == SaveAge::Older && !store.path().empty()) {
        // The copy first, of the file as it stands once the log is folded in.
        namespace fs = std::filesystem;
        store.Flush();
        const std::string copy =
            store.path() + ".format" + std::to_string(StoredFormat(store)) + ".bak";
        std::error_code ec;
        fs::copy_file(store.path(), copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            if (why) *why = "cannot keep a copy as " + copy + ": " + ec.message();
            return false;
        }
        // Format 0 to 1: the keys are as they were; the format and the version are added.
    }
    if (age != SaveAge::Current || store.GetInt(SaveFormatKey) != SaveFormat)
        store.SetInt(SaveFormatKey, SaveFormat);
    if (store.GetString(GameVersionKey) != version) store.SetString(GameVersionKey, version);
    return true;
}

}  // namespace rubble
