#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include "Scratch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "engine/data/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = testenv::ScratchPath("store");
        fs::create_directories(_dir);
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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void Sql(const std::string& path, const char* script) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// A save as the game leaves it: 21 keys, checkpointed and closed.
void MakeSave(const std::string& path, int cash) {
    auto store = KeyValueStore::Open(path);
    for (int i = 0; i < 20; ++i)
        store->SetInt("K" + std::to_string(i), i);
    store->SetInt("CashAmount", cash);
}

// The save and its log as a killed process leaves them: `write` runs on an open store, then
// the files are copied before the store closes (which would checkpoint them).
void CopyWhileOpen(const std::string& path, const std::string& to,
                   const std::function<void(KeyValueStore&)>& write) {
    auto store = KeyValueStore::Open(path);
    write(*store);
    fs::copy_file(path, to, fs::copy_options::overwrite_existing);
    fs::copy_file(path + "-wal", to + "-wal", fs::copy_options::overwrite_existing);
}

struct DamagedSave {
    const char* name;
    // Leaves the damaged or foreign files in the directory; the save is `path`.
    std::function<void(const std::string& dir, const std::string& path)> make;
    enum Moved { Nothing, Save, LogOnly } moved;
    const char* message;  // in the one stderr line; "" for none
    int cash;             // "CashAmount" read afterwards (-1: absent)
};

void PrintTo(const DamagedSave& c, std::ostream* os) {
    *os << c.name;
}

const DamagedSave DamagedSaves[] = {
    {"Garbage",
     [](auto&, auto& path) { WriteAll(path, "this is not a database, just some bytes"); },
     DamagedSave::Save, "damaged", -1},
    {"Truncated",
     [](auto&, auto& path) {
         MakeSave(path, 40);
         const std::string whole = ReadAll(path);
         WriteAll(path, whole.substr(0, whole.size() / 2 + 100));
     },
     DamagedSave::Save, "damaged", -1},
    {"ForeignDatabase",
     [](auto&, auto& path) {
         Sql(path,
             "CREATE TABLE players (name TEXT, score INTEGER); "
             "INSERT INTO players VALUES ('ann', 3)");
     },
     DamagedSave::Save, "a database of something else", -1},
    {"TextValueColumn",
     [](auto&, auto& path) {
         Sql(path,
             "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value TEXT) WITHOUT ROWID;"
             "INSERT INTO store VALUES ('CashAmount', 70)");
     },
     DamagedSave::Save, "another layout", -1},
    {"NoPrimaryKey",
     [](auto&, auto& path) {
         Sql(path,
             "CREATE TABLE store (key TEXT, value); "
             "INSERT INTO store VALUES ('CashAmount', 70), ('CashAmount', 80)");
     },
     DamagedSave::Save, "another layout", -1},
    {"IntegerKey",
     [](auto&, auto& path) {
         Sql(path, "CREATE TABLE store (key INTEGER PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
     },
     DamagedSave::Save, "another layout", -1},
    {"View",
     [](auto&, auto& path) {
         Sql(path, "CREATE VIEW store AS SELECT 'CashAmount' AS key, 70 AS value");
     },
     DamagedSave::Save, "another layout", -1},
    {"ForeignLog",
     [](auto& dir, auto& path) {
         MakeSave(path, 40);
         // Another database's log, with a serial ahead of the save's.
         const std::string other = dir + "/other.db";
         Sql(other, "PRAGMA journal_mode = WAL; CREATE TABLE t (a)");
         sqlite3* db = nullptr;
         sqlite3_open(other.c_str(), &db);
         sqlite3_exec(db,
                      "PRAGMA wal_autocheckpoint = 0; PRAGMA user_version = 100000; "
                      "INSERT INTO t VALUES (randomblob(3000)), (randomblob(3000))",
                      nullptr, nullptr, nullptr);
         fs::copy_file(other + "-wal", path + "-wal");
         sqlite3_close(db);
     },
     DamagedSave::LogOnly, "write-ahead log is not part of the save", 40},
    {"OlderLogOfTheSameSave",
     [](auto& dir, auto& path) {
         MakeSave(path, 40);
         const std::string old = dir + "/old.db";
         CopyWhileOpen(path, old, [](KeyValueStore& s) { s.SetInt("CashAmount", 100); });
         {
             auto store = KeyValueStore::Open(path);
             store->SetInt("CashAmount", 200);
         }
         fs::copy_file(old + "-wal", path + "-wal");
     },
     DamagedSave::LogOnly, "older than the save", 200},
    {"LogWithoutItsSave",
     [](auto& dir, auto& path) {
         const std::string other = dir + "/other.db";
         CopyWhileOpen(other, other + ".copy", [](KeyValueStore& s) { s.SetInt("CashAmount", 9); });
         fs::copy_file(other + ".copy-wal", path + "-wal");
     },
     DamagedSave::LogOnly, "missing but its write-ahead log is there", -1},
    {"LogOfAKilledRun",
     [](auto& dir, auto& path) {
         MakeSave(path, 40);
         const std::string crashed = dir + "/crashed.db";
         CopyWhileOpen(path, crashed, [](KeyValueStore& s) { s.SetInt("CashAmount", 55); });
         fs::rename(crashed, path);
         fs::rename(crashed + "-wal", path + "-wal");
     },
     DamagedSave::Nothing, "", 55},
    {"EmptyFile", [](auto&, auto& path) { WriteAll(path, ""); }, DamagedSave::Nothing, "", -1},
    {"JournalOfATransactionCutShort",
     [](auto& dir, auto& path) {
         // As a kill leaves a save while it is first being made, before it keeps a log.
         const std::string made = dir + "/made.db";
         Sql(made,
             "PRAGMA journal_mode = DELETE; CREATE TABLE store (key TEXT PRIMARY KEY NOT "
             "NULL, value) WITHOUT ROWID; INSERT INTO store VALUES ('CashAmount', 40)");
         sqlite3* db = nullptr;
         sqlite3_open(made.c_str(), &db);
         sqlite3_exec(db, "BEGIN; UPDATE store SET value = 99", nullptr, nullptr, nullptr);
         fs::copy_file(made, path);
         fs::copy_file(made + "-journal", path + "-journal");
         sqlite3_close(db);
     },
     DamagedSave::Nothing, "", 40},
};

class DamagedSaveTest : public KeyValueStoreTest,
                        public ::testing::WithParamInterface<DamagedSave> {};

TEST_P(DamagedSaveTest, IsMovedAsideOrKeptSaysSoInOneLineAndTakesTheNextWrite) {
    const DamagedSave& c = GetParam();
    c.make(_dir, _path);
    const std::string save = ReadAll(_path);
    const std::string log = ReadAll(_path + "-wal");
    const bool hadSave = fs::exists(_path);

    testing::internal::CaptureStderr();
    auto store = KeyValueStore::Open(_path);
    const std::string err = testing::internal::GetCapturedStderr();

    if (*c.message) {
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find(_path), std::string::npos) << err;
    } else {
        EXPECT_EQ(err, "");
    }
    EXPECT_EQ(store->GetInt("CashAmount", -1), c.cash);
    EXPECT_EQ(store->path(), _path);

    // What was moved aside is there byte for byte; nothing else was moved.
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(_dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("save.db.damaged-", 0) == 0) aside.push_back(e.path().string());
    }
    std::sort(aside.begin(), aside.end());
    switch (c.moved) {
        case DamagedSave::Nothing:
            EXPECT_TRUE(aside.empty());
            break;
        case DamagedSave::Save:
            ASSERT_GE(aside.size(), 1u);
            EXPECT_EQ(ReadAll(aside[0]), save);
            if (!log.empty()) {
                EXPECT_EQ(ReadAll(aside[0] + "-wal"), log);
            }
            break;
        case DamagedSave::LogOnly:
            ASSERT_GE(aside.size(), 1u);
            EXPECT_EQ(aside[0].substr(aside[0].size() - 4), "-wal");
            EXPECT_EQ(ReadAll(aside[0]), log);
            if (hadSave) {
                EXPECT_EQ(store->GetInt("K19", -1), 19);
            }
            break;
    }

    store->SetInt("CashAmount", 777);
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("CashAmount"), 777);
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedSaveTest, ::testing::ValuesIn(DamagedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens the save, plays 120 writes on it and describes what it saw.
std::string OpenAndPlay(const std::string& path) {
    testing::internal::CaptureStderr();
    auto store = KeyValueStore::Open(path);
    const int cash = store->GetInt("CashAmount", -1);
    for (int i = 0; i < 120; ++i)
        store->SetInt("CashAmount", 1000 + i);
    const std::string err = testing::internal::GetCapturedStderr();
    return "cash " + std::to_string(cash) + ", last " +
           std::to_string(store->GetInt("CashAmount")) + ", in memory " +
           (store->path().empty() ? "yes" : "no") + ", lines " +
           std::to_string(std::count(err.begin(), err.end(), '\n')) + ": " + err;
}

// Runs `play` in a child process without root's right to write anything (as nobody when run as
// root) and returns what it described.
std::string Unprivileged(const std::string& dir, const std::function<std::string()>& play) {
    if (geteuid() == 0) {
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (chown(e.path().c_str(), 65534, 65534) != 0) return "chown failed";
        if (chown(dir.c_str(), 65534, 65534) != 0) return "chown failed";
    }
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string text = play();
        const ssize_t written = write(out[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 2);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed: " + text;
}

struct UnwritableSave {
    const char* name;
    // Makes the save unwritable; returns what undoes it.
    std::function<std::function<void()>(const std::string& dir, const std::string& path)> lock;
    bool unprivileged;  // play in a process without root's rights
};

void PrintTo(const UnwritableSave& c, std::ostream* os) {
    *os << c.name;
}

const UnwritableSave UnwritableSaves[] = {
    {"ReadOnlyFile",
     [](auto&, auto& path) {
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
         return std::function<void()>([] {});
     },
     true},
    {"ReadOnlyFolder",
     [](auto& dir, auto&) {
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
         return std::function<void()>([dir] { fs::permissions(dir, fs::perms::owner_all); });
     },
     true},
};

class UnwritableSaveTest : public KeyValueStoreTest,
                           public ::testing::WithParamInterface<UnwritableSave> {};

TEST_P(UnwritableSaveTest, StartsFromItsValuesKeepsTheRunInMemoryAndSaysSoOnce) {
    const UnwritableSave& c = GetParam();
    MakeSave(_path, 40);
    const auto unlock = c.lock(_dir, _path);
    const std::string path = _path;
    const std::string seen = c.unprivileged
                                 ? Unprivileged(_dir, [path] { return OpenAndPlay(path); })
                                 : OpenAndPlay(_path);
    unlock();

    EXPECT_EQ(seen.rfind("cash 40, last 1119, in memory yes, lines 1: ", 0), 0u) << seen;
    EXPECT_NE(seen.find("progress is not saved"), std::string::npos) << seen;
    EXPECT_NE(seen.find(_path), std::string::npos) << seen;
    // Nothing moved, nothing written.
    for (const auto& e : fs::directory_iterator(_dir))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos);
    fs::permissions(_path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("CashAmount"), 40);
}

INSTANTIATE_TEST_SUITE_P(Saves, UnwritableSaveTest, ::testing::ValuesIn(UnwritableSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, AForeignDatabaseIsNotSwitchedToAWriteAheadLog) {
    Sql(_path, "CREATE TABLE players (name TEXT)");
    const std::string before = ReadAll(_path);
    testing::internal::CaptureStderr();
    KeyValueStore::Open(_path);
    testing::internal::GetCapturedStderr();
    for (const auto& e : fs::directory_iterator(_dir)) {
        if (e.path().filename().string().rfind("save.db.damaged-", 0) == 0) {
            EXPECT_EQ(ReadAll(e.path().string()), before);  // header bytes 18/19 still 1
            return;
        }
    }
    ADD_FAILURE() << "not moved aside";
}

TEST_F(KeyValueStoreTest, IntegersBeyond32BitsAndFloatsBeyondSinglePrecisionReadAsTheDefault) {
    KeyValueStore::Open(_path);
    Sql(_path,
        "INSERT INTO store VALUES ('Big', 3000000000), ('Small', -3000000000), "
        "('Max', 2147483647), ('Min', -2147483648), ('Huge', 1e300), ('Inf', 9e999)");
    auto store = KeyValueStore::Open(_path);
    EXPECT_EQ(store->GetInt("Big", 7), 7);
    EXPECT_EQ(store->GetInt("Small", 7), 7);
    EXPECT_EQ(store->GetInt("Max"), 2147483647);
    EXPECT_EQ(store->GetInt("Min"), -2147483647 - 1);
    EXPECT_EQ(store->GetFloat("Huge", 1.5f), 1.5f);
    EXPECT_TRUE(std::isinf(store->GetFloat("Inf")));  // the game's readers judge infinities
}

TEST_F(KeyValueStoreTest, TheSaveStoreIsTheOneSetAndTheDefaultPathFollowsXdg) {
    SetSaveStore(KeyValueStore::Open(_path));
    SaveStore().SetInt("CashAmount", 9);
    EXPECT_EQ(KeyValueStore::Open(_path)->GetInt("CashAmount"), 9);
    SetSaveStore(nullptr);

    testenv::ScopedEnv env;
    env.Set("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(DefaultSavePath(), "/data/home/rubble/save.db");
    env.Set("XDG_DATA_HOME", "relative");  // ignored, as the XDG rules say
    env.Set("HOME", "/home/player");
    EXPECT_EQ(DefaultSavePath(), "/home/player/.local/share/rubble/save.db");
}

// Another program's connection holding the save's write lock for `seconds` of real time.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &_db);
        EXPECT_EQ(
            sqlite3_exec(_db, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO store VALUES ('Held', 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (!_db) return;
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }

private:
    sqlite3* _db = nullptr;
};

// The values in the file itself, as a fresh connection of another program reads them.
std::string OnDisk(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT quote(value) FROM store WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
    std::string out = "absent";
    if (sqlite3_step(stmt) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

TEST_F(KeyValueStoreTest, ChangesThatMeetAHeldLockWaitInMemoryAndAreAllWrittenOnceItIsFree) {
    struct Case {
        const char* name;
        bool heldAtTheStart;
        int heldMs;  // of frames after the store opened
    };
    for (const Case c :
         {Case{"held mid-run", false, 3000}, Case{"held at the start", true, 1500}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        MakeSave(_path, 40);
        testing::internal::CaptureStderr();
        auto holder = std::make_unique<LockHolder>(_path);
        auto store = c.heldAtTheStart ? KeyValueStore::Open(_path) : nullptr;
        if (!store) {
            holder.reset();
            store = KeyValueStore::Open(_path);
            store->SetInt("Before", 1);
            holder = std::make_unique<LockHolder>(_path);
        }
        // Frames that keep changing the save while the lock is held.
        const auto release = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.heldMs);
        int frame = 0;
        for (; std::chrono::steady_clock::now() < release; ++frame) {
            store->SetInt("CashAmount", 1000 + frame);
            store->SetFloat("Speed", 0.5f * static_cast<float>(frame));
            if (frame == 3) store->SetInt("Gone", 1);
            if (frame == 5) store->DeleteKey("Gone");
            if (frame == 7) store->SetString("Name", "kept");
            EXPECT_EQ(store->GetInt("CashAmount"), 1000 + frame);  // read back at once
            EXPECT_FALSE(store->HasKey("Gone") && frame >= 5);
            store->RetryWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GT(store->waitingChanges(), 0u);
        EXPECT_EQ(OnDisk(_path, "CashAmount"), "40");
        holder->Release();
        for (int i = 0; i < 200 && store->waitingChanges() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            store->RetryWaiting();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_EQ(store->waitingChanges(), 0u);
        EXPECT_EQ(store->path(), _path);
        EXPECT_EQ(OnDisk(_path, "CashAmount"), std::to_string(1000 + frame - 1));
        EXPECT_EQ(store->GetFloat("Speed"), 0.5f * static_cast<float>(frame - 1));
        EXPECT_EQ(OnDisk(_path, "Gone"), "absent");
        EXPECT_EQ(OnDisk(_path, "Name"), "'kept'");
        EXPECT_EQ(OnDisk(_path, "K19"), "19");
        store.reset();
        EXPECT_EQ(KeyValueStore::Open(_path)->GetFloat("Speed"),
                  0.5f * static_cast<float>(frame - 1));
    }
}

TEST_F(KeyValueStoreTest, ChangesStillWaitingWhenTheStoreClosesAreNamedInOneLine) {
    MakeSave(_path, 40);
    auto store = KeyValueStore::Open(_path);
    LockHolder holder(_path);
    store->SetInt("CashAmount", 50);
    store->SetInt("LevelCounter", 2);
    testing::internal::CaptureStderr();
    store.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("the last 2 changes are not saved"), std::string::npos) << err;
}

TEST_F(KeyValueStoreTest, ASaveRemovedOrReplacedMidRunMovesTheRunToMemoryInOneLine) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        MakeSave(_dir + "/backup.db", 40);
        auto store = KeyValueStore::Open(_path);
        store->SetInt("CashAmount", 50);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(_path + suffix);
        if (replaced) fs::rename(_dir + "/backup.db", _path);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i)
            store->SetInt("CashAmount", 60 + i);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("the file was removed or replaced"), std::string::npos) << err;
        EXPECT_EQ(store->path(), "");
        EXPECT_EQ(store->GetInt("CashAmount"), 62);
        store.reset();
        if (replaced) {
            EXPECT_EQ(OnDisk(_path, "CashAmount"), "40") << "the backup as it was put back";
        }
    }
}

// A child process that opens the save as a game does, sets a value and holds the store until it
// is killed.
pid_t HoldAsAGame(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        auto store = KeyValueStore::Open(path, KeyValueStore::Lock::OneGame);
        store->SetInt("CashAmount", store->heldByAnotherGame() ? -1 : 321);
        char done = 1;
        if (write(ready[1], &done, 1) != 1) _exit(2);
        for (;;)
            pause();
    }
    close(ready[1]);
    char done = 0;
    const bool started = read(ready[0], &done, 1) == 1;
    close(ready[0]);
    return started ? child : -1;
}

TEST_F(KeyValueStoreTest, ASecondGameOnTheSavePlaysFromMemoryUntilAKillFreesIt) {
    const pid_t holder = HoldAsAGame(_path);
    ASSERT_GT(holder, 0);

    testing::internal::CaptureStderr();
    auto second = KeyValueStore::Open(_path, KeyValueStore::Lock::OneGame);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(second->heldByAnotherGame());
    EXPECT_EQ(second->path(), "");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("is in use by another running game"), std::string::npos) << err;
    EXPECT_EQ(second->GetInt("CashAmount"), 321);  // the first game's values, read only
    second->SetInt("CashAmount", 5);
    second.reset();
    EXPECT_EQ(OnDisk(_path, "CashAmount"), "321");

    kill(holder, SIGKILL);
    int status = 0;
    waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    testing::internal::CaptureStderr();
    auto next = KeyValueStore::Open(_path, KeyValueStore::Lock::OneGame);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(next->heldByAnotherGame());
    EXPECT_EQ(next->GetInt("CashAmount"), 321);
    next->SetInt("CashAmount", 400);
    EXPECT_EQ(OnDisk(_path, "CashAmount"), "400");
}

struct NotAFile {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // gives the save path
    const char* what;
};

TEST_F(KeyValueStoreTest, APathThatIsNotAFileIsRefusedInOneLineAndNothingIsMadeBesideIt) {
    const NotAFile cases[] = {
        {"Fifo",
         [](const std::string& dir) {
             const std::string path = dir + "/fifo";
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         "a FIFO"},
        {"Socket", [](const std::string& dir) { return testenv::MakeUnixSocket(dir, "socket"); },
         "a socket"},
        {"DeviceThroughALink",
         [](const std::string& dir) {
             fs::create_symlink("/dev/zero", dir + "/zero");
             return dir + "/zero";
         },
         "a character device"},
        {"Folder",
         [](const std::string& dir) {
             fs::create_directory(dir + "/folder");
             return dir + "/folder";
         },
         "a folder"},
    };
    for (const NotAFile& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        const std::string path = c.make(_dir);
        const size_t before = std::distance(fs::directory_iterator(_dir), {});
        testing::internal::CaptureStderr();
        auto store = KeyValueStore::Open(path, KeyValueStore::Lock::OneGame);
        store->SetInt("CashAmount", 7);
        EXPECT_EQ(store->GetInt("CashAmount"), 7);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store->path(), "");
        EXPECT_FALSE(store->heldByAnotherGame());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::string("is not a regular file but ") + c.what), std::string::npos)
            << err;
        EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(_dir), {})), before);
    }
}

}  // namespace
