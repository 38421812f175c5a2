/*
 * Tests the key-value store against real files: every test opens a store on a path inside a
 * temporary directory of its own. Most of them then open the same path a second time, because a
 * value read back through a new store must have come from the file and not from the first store's
 * memory. The harder cases kill a writing process, put garbage where the database should be, and
 * look at the write-ahead log beside the file. The last test covers the process-wide save store
 * and how its default path follows the environment.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/data/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rubble-store-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and is read only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        _path = _dir + "/save.db";
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string _dir;
    std::string _path;
};

TEST_F(KeyValueStoreTest, AbsentKeysAndKeysOfAnotherKindReadAsTheDefault) {
    auto store = KeyValueStore::Open(_path);
    EXPECT_FALSE(store->HasKey("CashAmount"));
    EXPECT_EQ(store->GetInt("CashAmount"), 0);
    EXPECT_EQ(store->GetInt("LevelCounter", 1), 1);
    EXPECT_EQ(store->GetFloat("Speed", 4.5f), 4.5f);
    EXPECT_EQ(store->GetString("Name", "none"), "none");
    store->SetFloat("Speed", 6.0f);
    EXPECT_TRUE(store->HasKey("Speed"));
    // The key exists but holds a float, so an integer read yields the caller's default: -1, not a
    // converted 6.
    EXPECT_EQ(store->GetInt("Speed", -1), -1);
    EXPECT_EQ(store->GetString("Speed", "x"), "x");
}

TEST_F(KeyValueStoreTest, ValuesSurviveReopeningAndDeletesStick) {
    // The quote-laden key shows keys are bound, not pasted into the statement.
    const std::string oddKey = "it's \"odd\"; DROP TABLE store; --";
    {
        auto store = KeyValueStore::Open(_path);
        store->SetInt("CashAmount", 1250);
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit in an
        // int before it is negated.
        store->SetInt("Negative", -2147483647 - 1);
        store->SetFloat("Damage", 1.1f);
        // The explicit length keeps the zero byte; built from the literal alone, the string would
        // end after "a".
        store->SetString("Name", std::string("a\0b", 3));
        store->SetString(oddKey, "ok");
        store->SetInt("Gone", 1);
        store->DeleteKey("Gone");
        store->SetInt("CashAmount", 1300);  // overwrite
    }
    // The first store was destroyed at the end of the block, so these reads depend on the file.
    auto store = KeyValueStore::Open(_path);
    EXPECT_EQ(store->GetInt("CashAmount"), 1300);
    EXPECT_EQ(store->GetInt("Negative"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("Damage"), 1.1f);
    EXPECT_EQ(store->GetString("Name"), std::string("a\0b", 3));
    EXPECT_EQ(store->GetString(oddKey), "ok");
    EXPECT_FALSE(store->HasKey("Gone"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("CashAmount"));
}

TEST_F(KeyValueStoreTest, FlushCheckpointsTheWriteAheadLog) {
    auto store = KeyValueStore::Open(_path);
    store->SetInt("LevelCounter", 3);
    // The write has to be in the log before Flush, or finding the log empty afterwards would prove
    // nothing.
    ASSERT_TRUE(fs::exists(_path + "-wal"));
    EXPECT_GT(fs::file_size(_path + "-wal"), 0u);
    store->Flush();
    EXPECT_EQ(fs::file_size(_path + "-wal"), 0u);
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("LevelCounter"), 3);
}

TEST_F(KeyValueStoreTest, AKilledProcessLosesNothingItHadSet) {
    // The pipe lets the child report that its last write has returned; without it the kill could
    // land halfway through the loop.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = KeyValueStore::Open(_path);
        for (int i = 0; i < 50; ++i)
            store->SetInt("key" + std::to_string(i), i * 7);
        store->SetFloat("Speed", 2.5f);
        store->SetString("Last", "written");
        char done = 1;
        // _exit leaves without running the exit handlers the child inherited from the test
        // process.
        if (write(ready[1], &done, 1) != 1) _exit(2);
        for (;;)
            pause();  // killed here, with nothing flushed or closed
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    // Reaps the child, so it is gone before the file is opened again; the status then shows that
    // the signal ended it.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(ready[0]);
    close(ready[1]);

    auto store = KeyValueStore::Open(_path);
    // The default of -1 tells a lost key from key0, whose stored value is 0.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(store->GetInt("key" + std::to_string(i), -1), i * 7) << i;
    EXPECT_EQ(store->GetFloat("Speed"), 2.5f);
    EXPECT_EQ(store->GetString("Last"), "written");
}

TEST_F(KeyValueStoreTest, AGarbageFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string garbage = "this is not a database, just some bytes that got here";
    std::ofstream(_path) << garbage;

    testing::internal::CaptureStderr();
    auto store = KeyValueStore::Open(_path);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(_path), std::string::npos) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_FALSE(store->HasKey("CashAmount"));
    store->SetInt("CashAmount", 5);
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("CashAmount"), 5);

    int asideFiles = 0;
    for (const auto& e : fs::directory_iterator(_dir)) {
        std::string name = e.path().filename().string();
        // rfind from position 0 is a prefix test; it passes over the new save.db and its companion
        // files.
        if (name.rfind("save.db.damaged-", 0) != 0) continue;
        ++asideFiles;
        std::ifstream in(e.path());
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, garbage);
    }
    EXPECT_EQ(asideFiles, 1);
}

TEST_F(KeyValueStoreTest, TheSaveStoreIsTheOneSetAndTheDefaultPathFollowsXdg) {
    SetSaveStore(KeyValueStore::Open(_path));
    SaveStore().SetInt("CashAmount", 9);
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("CashAmount"), 9);
    // Lets go of the store before TearDown deletes the directory that holds its file.
    SetSaveStore(nullptr);

    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultSavePath(), "/data/home/rubble/save.db");
    setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as the XDG rules say
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultSavePath(), "/home/player/.local/share/rubble/save.db");
}

}  // namespace
