#include "engine/data/KeyValueStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
namespace engine {
namespace {

namespace fs = std::filesystem;

// Why a database cannot serve as our store, or "" when it can.
std::string CheckSchema(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    bool anyTable = false, ours = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        anyTable = true;
        const unsigned char* name = sqlite3_column_text(stmt, 0);
        if (name && std::string_view(reinterpret_cast<const char*>(name)) == "store") ours = true;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
    if (anyTable && !ours) return "a database of something else";
    if (!ours) return "";
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('store') ORDER BY cid", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    std::string columns;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(stmt, 0);
        columns += name ? reinterpret_cast<const char*>(name) : "";
        columns += ',';
    }
    sqlite3_finalize(stmt);
    return columns == "key,value," ? "" : "a table of another layout";
}

bool Exec(sqlite3* db, const char* sql, std::string& problem) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    problem = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return false;
}

// The first text column of a one-row query ("" on failure).
std::string QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        if (const unsigned char* t = sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(stmt);
    return out;
}

std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int i = 1; fs::exists(name, ec); ++i)
        name = base + "-" + std::to_string(i);
    return name;
}

struct Save {
    std::unique_ptr<KeyValueStore> store;
};
std::unique_ptr<KeyValueStore>& Installed() {
    return ProcessWide<Save>().store;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::string problem;
    int result = store->Init(path, problem);
    if (result == kOk) return store;
    store->Close();

    std::string reason = problem;
    std::string aside;
    // Only a file that is plainly not a store of ours is moved; a locked or unreadable one is left
    // alone (another running copy of the game may be using it).
    if (result == kDamaged && fs::is_regular_file(path, ec)) {
        // A file is there but it is not a store of ours: keep it for inspection, start fresh.
        aside = AsideName(path);
        fs::rename(path, aside, ec);
        if (!ec) {
            fs::rename(path + "-wal", aside + "-wal", ec);
            fs::remove(path + "-shm", ec);
            if (store->Init(path, problem) == kOk) {
                Log::Problem(
                    "save file '{}' is damaged ({}); moved aside to '{}', starting with an empty "
                    "store",
                    path, reason, aside);
                return store;
            }
            store->Close();
            reason = problem;
        } else {
            reason += "; cannot move it aside: " + ec.message();
        }
    }
    std::string memoryProblem;
    store->Init(":memory:", memoryProblem);
    store->_path.clear();
    Log::Problem("save file '{}' cannot be used ({}); progress of this run is not saved", path,
                 reason);
    return store;
}

int KeyValueStore::Init(const std::string& path, std::string& problem) {
    _path = path;
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        problem = _db ? sqlite3_errmsg(_db) : "out of memory";
        return Failure();
    }
    sqlite3_busy_timeout(_db, 2000);
    // The first statements are the first reads of the file: a file that is not a database fails
    // here. NORMAL sync in WAL mode keeps every commit across a crash of the process; Flush
    // checkpoints and syncs the main file.
    std::string mode = QueryText(_db, "PRAGMA journal_mode = WAL");
    if (mode.empty()) {
        problem = sqlite3_errmsg(_db);
        return Failure();
    }
    if (path != ":memory:" && mode != "wal") {
        problem = "cannot use a write-ahead log (" + mode + ")";
        return kUnusable;
    }
    if (!Exec(_db, "PRAGMA synchronous = NORMAL", problem)) return Failure();
    std::string check = QueryText(_db, "PRAGMA quick_check");
    if (check != "ok") {
        if (check.empty()) {
            problem = sqlite3_errmsg(_db);
            return Failure();
        }
        problem = check;
        return kDamaged;
    }
    problem = CheckSchema(_db);
    if (!problem.empty()) return kDamaged;
    if (!Exec(_db,
              "CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY NOT NULL, value) "
              "WITHOUT ROWID",
              problem))
        return Failure();
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&_get, "SELECT value FROM store WHERE key = ?1"},
        {&_set, "INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)"},
        {&_delete, "DELETE FROM store WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM store"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
            SQLITE_OK) {
            problem = sqlite3_errmsg(_db);
            return Failure();
        }
    }
    return kOk;
}

int KeyValueStore::Failure() const {
    if (!_db) return kUnusable;
    int code = sqlite3_errcode(_db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT ? kDamaged : kUnusable;
}

void KeyValueStore::Close() {
    for (sqlite3_stmt** s : {&_get, &_set, &_delete, &_deleteAll}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

KeyValueStore::~KeyValueStore() {
    Close();
}

sqlite3_stmt* KeyValueStore::Find(std::string_view key) const {
    sqlite3_reset(_get);
    sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(_get) == SQLITE_ROW ? _get : nullptr;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* row = Find(key);
    int out = row && sqlite3_column_type(row, 0) == SQLITE_INTEGER ? sqlite3_column_int(row, 0)
                                                                   : defaultValue;
    sqlite3_reset(_get);
    return out;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* row = Find(key);
    float out = row && sqlite3_column_type(row, 0) == SQLITE_FLOAT
                    ? static_cast<float>(sqlite3_column_double(row, 0))
                    : defaultValue;
    sqlite3_reset(_get);
    return out;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* row = Find(key);
    std::string out(defaultValue);
    if (row && sqlite3_column_type(row, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        out.assign(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    }
    sqlite3_reset(_get);
    return out;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    bool found = Find(key) != nullptr;
    sqlite3_reset(_get);
    return found;
}

void KeyValueStore::Write(sqlite3_stmt* stmt, const char* what) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && !_writeFailureReported) {
        // Once per store: a full disk would otherwise print on every frame.
        _writeFailureReported = true;
        Log::Problem("save file '{}': {} failed: {}", _path, what, sqlite3_errmsg(_db));
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    sqlite3_bind_text(_set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(_set, 2, value);
    Write(_set, "writing a key");
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    sqlite3_bind_text(_set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(_set, 2, static_cast<double>(value));
    Write(_set, "writing a key");
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    sqlite3_bind_text(_set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(_set, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    Write(_set, "writing a key");
}

void KeyValueStore::DeleteKey(std::string_view key) {
    sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    Write(_delete, "deleting a key");
}

void KeyValueStore::DeleteAll() {
    Write(_deleteAll, "deleting all keys");
}

void KeyValueStore::Flush() {
    if (_path.empty()) return;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && !_writeFailureReported) {
        _writeFailureReported = true;
        Log::Problem("save file '{}': flush failed: {}", _path, sqlite3_errmsg(_db));
    }
}

KeyValueStore& SaveStore() {
    auto& store = Installed();
    if (!store) store = KeyValueStore::Open(DefaultSavePath());
    return *store;
}

void SetSaveStore(std::unique_ptr<KeyValueStore> store) {
    Installed() = std::move(store);
}

std::string DefaultSavePath() {
    // XDG: a relative or empty XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/rubble/save.db";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty())
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    if (homeDir.empty()) return "rubble-save.db";
    return homeDir + "/.local/share/rubble/save.db";
}

}  // namespace engine
