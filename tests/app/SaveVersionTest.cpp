// Saves across releases: a save written by this release (kept as a fixture, so that every later
// release is tested against it) opens and plays; an older format is migrated with a copy kept;
// a newer one is left byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Scratch.h"
#include "app/SaveVersion.h"
#include "engine/data/KeyValueStore.h"
#include "tests/app/RunRubble.h"

namespace {

namespace fs = std::filesystem;

using testenv::ReadFile;
using testenv::RunOutput;

// A headless run of the executable on `save`, from the checkout's content.
RunOutput PlayOn(const std::string& save) {
    return testenv::RunRubble("SDL_VIDEODRIVER=no-such-driver",
                              "--headless --seconds 3 --report --save '" + save + "'");
}

// The fixture: a save of release 1.0.0 after some play (cash 155, every upgrade at level 2,
// the tutorial done, island 2 of the first level).
std::string CopyOfTheFixture() {
    const std::string copy = testenv::ScratchPath("save.db");
    fs::copy_file(std::string(RUBBLE_TEST_DATA_DIR) + "/saves/release-1.0.0.db", copy,
                  fs::copy_options::overwrite_existing);
    return copy;
}

}  // namespace

TEST(SaveVersionTest, TheSaveOfRelease100OpensAndPlaysOnFromItsProgress) {
    const std::string save = CopyOfTheFixture();
    const RunOutput r = PlayOn(save);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto report = nlohmann::json::parse(r.out);
    EXPECT_EQ(report["cash"], 155);
    EXPECT_EQ(report["islandNumber"], 1);
    EXPECT_EQ(report["upgradeLevels"]["Ball"], 2);
    EXPECT_EQ(report["tutorial"]["IsTutorialDone"], 1);
    auto store = engine::KeyValueStore::Open(save);
    EXPECT_EQ(store->GetInt(rubble::SaveFormatKey), rubble::SaveFormat);
    EXPECT_FALSE(fs::exists(save + ".format0.bak")) << "a current save needs no copy";
}

TEST(SaveVersionTest, AnOlderFormatIsMigratedInPlaceWithACopyKept) {
    const std::string save = CopyOfTheFixture();
    {
        // Saves from before the format key: the same keys, no format, no version.
        auto store = engine::KeyValueStore::Open(save);
        store->DeleteKey(rubble::SaveFormatKey);
        store->DeleteKey(rubble::GameVersionKey);
        store->Flush();
    }
    const RunOutput r = PlayOn(save);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(fs::exists(save + ".format0.bak"));
    {
        auto copy = engine::KeyValueStore::Open(save + ".format0.bak");
        EXPECT_FALSE(copy->HasKey(rubble::SaveFormatKey)) << "the copy is the save as it was";
        EXPECT_EQ(copy->GetInt("CashAmount"), 155);
    }
    auto store = engine::KeyValueStore::Open(save);
    EXPECT_EQ(store->GetInt(rubble::SaveFormatKey), rubble::SaveFormat);
    EXPECT_EQ(store->GetString(rubble::GameVersionKey), RUBBLE_VERSION);
    EXPECT_EQ(store->GetInt("CashAmount"), 155) << "progress carried over";
}

TEST(SaveVersionTest, ANewerFormatIsLeftByteForByteAndTheRunPlaysFromMemory) {
    const std::string save = CopyOfTheFixture();
    {
        auto store = engine::KeyValueStore::Open(save);
        store->SetInt(rubble::SaveFormatKey, rubble::SaveFormat + 1);
        store->Flush();
    }
    const std::string before = ReadFile(save);
    const RunOutput r = PlayOn(save);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("written by a newer version"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["cash"], 0) << "from memory, fresh";
    EXPECT_TRUE(ReadFile(save) == before) << "the newer save changed";
    EXPECT_FALSE(fs::exists(save + "-wal") && fs::file_size(save + "-wal") > 0);
}

TEST(SaveVersionTest, AgesOfStores) {
    auto store = engine::KeyValueStore::InMemory();
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Fresh);
    store->SetInt("SoundOn", 0);  // settings alone are no progress
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Fresh);
    store->SetInt("CashAmount", 10);
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Older);
    store->SetString(rubble::SaveFormatKey, "1");  // another kind reads as no format
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Older);
    store->SetInt(rubble::SaveFormatKey, rubble::SaveFormat);
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Current);
    store->SetInt(rubble::SaveFormatKey, rubble::SaveFormat + 5);
    EXPECT_EQ(rubble::AgeOf(*store), rubble::SaveAge::Newer);
    std::string why;
    EXPECT_FALSE(rubble::StampSave(*store, "1.0.0", &why));
    EXPECT_EQ(store->GetInt(rubble::SaveFormatKey), rubble::SaveFormat + 5) << "left as it is";
}
