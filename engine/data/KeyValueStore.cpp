#include "engine/data/KeyValueStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The one object of a store, as SQLite keeps its definition. A file holding anything else (other
// column types, another key, a view, more objects) belongs to another program.
constexpr std::string_view TableSql =
    "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// How long the store waits for another process's lock. It waits once: a save it cannot write
// sends the run to memory, so later writes never wait.
constexpr int BusyTimeoutMs = 1000;
// Every commit bumps the save's serial (SQLite's user_version, 31 bits used). A write-ahead log
// whose serial is older than the main file's is a stale copy and would roll the save back.
constexpr uint32_t SerialMask = 0x7fffffffu;

// Store messages are one line each: SQLite's integrity reports and file names may hold breaks.
void Say(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    Log::Problem("{}", line);
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// What a read-only look at a save found.
struct Check {
    enum Kind { Sound, NotOurs, Unreadable } kind = Sound;
    std::string reason;
    uint32_t serial = 0;
    int code = SQLITE_OK;
};

Check Failure(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db);
    const bool damaged = (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
    return {damaged ? Check::NotOurs : Check::Unreadable, sqlite3_errmsg(db), 0, code};
}

// The rows of a read query, each column as text; nothing when it fails (the connection keeps
// the error).
std::optional<std::vector<std::vector<std::string>>> Query(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.emplace_back(text ? text : "");
        }
    }
    if (rc != SQLITE_DONE) {
        // The error stays readable on the connection until the next call; finalizing keeps it.
        sqlite3_reset(stmt);
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// Whether a connection's view of a file is a store of ours. Reads only.
Check Inspect(sqlite3* db) {
    auto integrity = Query(db, "PRAGMA quick_check(1)");
    if (!integrity) return Failure(db);
    if (integrity->empty() || integrity->front().front() != "ok")
        return {Check::NotOurs,
                integrity->empty() ? "no integrity report" : integrity->front().front()};
    auto objects = Query(db, "SELECT type, name, sql FROM sqlite_master");
    if (!objects) return Failure(db);
    if (!objects->empty()) {
        const auto& first = objects->front();
        const bool ours = objects->size() == 1 && first[0] == "table" && first[1] == "store" &&
                          first[2] == TableSql;
        if (!ours) {
            bool named = false;
            for (const auto& o : *objects)
                named = named || o[1] == "store";
            return {Check::NotOurs,
                    named ? "its store has another layout" : "a database of something else"};
        }
    }
    auto serial = Query(db, "PRAGMA user_version");
    if (!serial || serial->empty()) return Failure(db);
    Check sound;
    sound.serial =
        static_cast<uint32_t>(std::strtoll(serial->front().front().c_str(), nullptr, 10));
    return sound;
}

// `a` came before `b` in a serial that wraps at 31 bits.
bool Older(uint32_t a, uint32_t b) {
    const uint32_t ahead = (b - a) & SerialMask;
    return ahead != 0 && ahead < (SerialMask >> 1);
}

// The serial in the main file's own header: the save as of its last checkpoint, without its log.
std::optional<uint32_t> MainFileSerial(const std::string& path) {
    unsigned char header[100] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(header), 16) !=
        std::string_view("SQLite format 3\0", 16))
        return std::nullopt;
    return (uint32_t{header[60]} << 24 | uint32_t{header[61]} << 16 | uint32_t{header[62]} << 8 |
            uint32_t{header[63]}) &
           SerialMask;
}

std::string UriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A read-only connection that never writes, not even the checkpoint SQLite runs when the last
// connection closes. `mainFileOnly` ignores the write-ahead log.
sqlite3* OpenReader(const std::string& path, bool mainFileOnly, Check& failure) {
    std::string name = path;
    int flags = SQLITE_OPEN_READONLY;
    if (mainFileOnly) {
        name = "file:" + UriPath(path) + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    } else if (path.rfind("file:", 0) == 0) {
        name = "./" + path;  // never read as a URI
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        failure = {Check::Unreadable, db ? sqlite3_errmsg(db) : "out of memory"};
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return db;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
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
    for (int i = 1; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++i)
        name = base + "-" + std::to_string(i);
    return name;
}

// Renames `from` to `to` if it is there; false only when it is there and cannot be moved.
bool MoveIfThere(const std::string& from, const std::string& to, std::error_code& ec) {
    std::error_code probe;
    if (!fs::exists(fs::symlink_status(from, probe))) return true;
    fs::rename(from, to, ec);
    return !ec;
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
    store->_shownPath = path;
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    const std::string wal = path + "-wal";
    const std::string shm = path + "-shm";
    sqlite3* reader = nullptr;  // the checked view of the save, the values of a run in memory
    std::string unusable;       // why the file cannot serve this run
    bool valuesShown = false;   // whether a run in memory starts from the file's values

    // Each pass either accepts the file or moves something aside and looks again.
    for (int pass = 0; pass < 3; ++pass) {
        const bool exists = fs::exists(fs::symlink_status(path, ec));
        const bool hasLog = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
        if (!exists) {
            if (!hasLog) break;
            // A log without its save would be played into a new, empty one.
            const std::string aside = AsideName(path);
            if (!MoveIfThere(wal, aside + "-wal", ec)) {
                unusable =
                    "a write-ahead log without its save cannot be moved aside: " + ec.message();
                break;
            }
            fs::remove(shm, ec);
            Say("save file " + Quoted(path) + " is missing but its write-ahead log is there; " +
                "moved it aside to " + Quoted(aside + "-wal") + ", starting with an empty store");
            continue;
        }
        const bool shmWasThere = fs::exists(shm, ec);
        Check failure;
        reader = OpenReader(path, false, failure);
        Check check = reader ? Inspect(reader) : failure;
        if (check.kind == Check::Sound && hasLog) {
            const auto mainSerial = MainFileSerial(path);
            if (mainSerial && Older(check.serial, *mainSerial))
                check = {Check::NotOurs, "the write-ahead log is older than the save"};
        }
        if (check.kind == Check::Sound) {
            valuesShown = true;
            break;
        }
        if (check.kind == Check::Unreadable && check.code == SQLITE_READONLY_ROLLBACK) {
            // A journal of a transaction cut short (a kill while the save was being made): only
            // a writing connection rolls it back, to the last committed state. Then look again.
            sqlite3_close(reader);
            reader = nullptr;
            sqlite3* recover = nullptr;
            if (sqlite3_open_v2(path.c_str(), &recover, SQLITE_OPEN_READWRITE, nullptr) ==
                SQLITE_OK) {
                sqlite3_busy_timeout(recover, BusyTimeoutMs);
                Exec(recover, "SELECT count(*) FROM sqlite_master");
            }
            sqlite3_close(recover);
            continue;
        }
        if (check.kind == Check::Unreadable) {
            // Locked, or no permission: nothing is moved, another copy of the game may be
            // using the file.
            unusable = check.reason;
            sqlite3_close(reader);
            reader = nullptr;
            // A folder that cannot take the log's companions still lets the main file be read,
            // which is the whole save when no log is left. A lock is never read past.
            const int primary = check.code & 0xff;
            if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && !hasLog) {
                Check mainFailure;
                reader = OpenReader(path, true, mainFailure);
                valuesShown = reader && Inspect(reader).kind == Check::Sound;
            }
            break;
        }
        sqlite3_close(reader);
        reader = nullptr;
        if (!shmWasThere) fs::remove(shm, ec);  // made by the look just taken

        // The log alone is at fault when the main file is sound without it.
        bool logAtFault = false;
        sqlite3* mainOnly = nullptr;
        if (hasLog) {
            Check mainFailure;
            mainOnly = OpenReader(path, true, mainFailure);
            logAtFault = mainOnly && Inspect(mainOnly).kind == Check::Sound;
        }
        const std::string aside = AsideName(path);
        if (logAtFault) {
            const bool moved =
                MoveIfThere(wal, aside + "-wal", ec) && MoveIfThere(shm, aside + "-shm", ec);
            if (!moved) {
                // The save itself is sound: this run starts from it without its log.
                unusable =
                    check.reason + "; cannot move the write-ahead log aside: " + ec.message();
                reader = mainOnly;
                valuesShown = true;
                break;
            }
            sqlite3_close(mainOnly);
            Say("save file " + Quoted(path) + ": its write-ahead log is not part of the save (" +
                check.reason + "); moved it aside to " + Quoted(aside + "-wal") +
                ", the save is read as of its last checkpoint");
            continue;
        }
        sqlite3_close(mainOnly);
        if (!MoveIfThere(path, aside, ec)) {
            unusable = check.reason + "; cannot move it aside: " + ec.message();
            break;
        }
        MoveIfThere(wal, aside + "-wal", ec);
        MoveIfThere(shm, aside + "-shm", ec);
        Say("save file " + Quoted(path) + " is damaged (" + check.reason + "); moved aside to " +
            Quoted(aside) + ", starting with an empty store");
    }

    if (unusable.empty()) {
        // The look is over before the file is opened for writing: a journal left by a kill
        // while the save was being made is rolled back only by a connection of its own.
        sqlite3_close(reader);
        reader = nullptr;
        unusable = store->OpenFile(path);
        if (unusable.empty()) return store;
        Check failure;
        reader = OpenReader(path, false, failure);
        valuesShown = reader && Inspect(reader).kind == Check::Sound;
    }
    store->UseMemory(valuesShown ? reader : nullptr);
    sqlite3_close(reader);
    Say("save file " + Quoted(path) + " cannot be " + (valuesShown ? "written" : "used") + " (" +
        unusable + "); this run starts " +
        (valuesShown ? "from its saved values" : "with an empty store") +
        " and its progress is not saved");
    return store;
}

std::string KeyValueStore::OpenFile(const std::string& path) {
    _path = path;
    auto fail = [this]() {
        std::string reason = _db ? sqlite3_errmsg(_db) : "out of memory";
        Close();
        _path.clear();
        return reason;
    };
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    if (sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return fail();
    sqlite3_busy_timeout(_db, BusyTimeoutMs);
    if (sqlite3_db_readonly(_db, "main") == 1) {
        Close();
        _path.clear();
        return "the file is read-only";
    }
    // NORMAL sync in WAL mode keeps every commit across a crash of the process; Flush
    // checkpoints and syncs the main file.
    auto mode = Query(_db, "PRAGMA journal_mode = WAL");
    if (!mode || mode->empty()) return fail();
    if (mode->front().front() != "wal") {
        const std::string reason = "cannot keep a write-ahead log (" + mode->front().front() + ")";
        Close();
        _path.clear();
        return reason;
    }
    if (!Exec(_db, "PRAGMA synchronous = NORMAL")) return fail();
    const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(TableSql.substr(13));
    if (!Exec(_db, create.c_str()) || !Prepare()) return fail();
    // One empty commit proves the file, its log and its lock can be had for writing.
    if (!Committed(Op::Touch, {}, {})) {
        const std::string reason = _problem;
        Close();
        _path.clear();
        return reason;
    }
    return {};
}

bool KeyValueStore::Prepare() {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&_get, "SELECT value FROM store WHERE key = ?1"},
        {&_set, "INSERT OR REPLACE INTO store (key, value) VALUES (?1, ?2)"},
        {&_delete, "DELETE FROM store WHERE key = ?1"},
        {&_deleteAll, "DELETE FROM store"},
        {&_begin, "BEGIN IMMEDIATE"},
        {&_commit, "COMMIT"},
        {&_serial, "PRAGMA user_version"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
            SQLITE_OK)
            return false;
    }
    return true;
}

void KeyValueStore::UseMemory(sqlite3* snapshot) {
    sqlite3* memory = nullptr;
    sqlite3_open(":memory:", &memory);
    if (snapshot) {
        sqlite3_backup* copy = sqlite3_backup_init(memory, "main", snapshot, "main");
        const int rc = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE) {
            // Whatever could not be read starts at the defaults.
            sqlite3_close(memory);
            memory = nullptr;
            sqlite3_open(":memory:", &memory);
        }
    }
    Close();
    _db = memory;
    _path.clear();
    const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(TableSql.substr(13));
    Exec(_db, create.c_str());
    Prepare();
}

void KeyValueStore::Close() {
    for (sqlite3_stmt** s : {&_get, &_set, &_delete, &_deleteAll, &_begin, &_commit, &_serial}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

KeyValueStore::~KeyValueStore() {
    Close();
}

// The key is bound without a copy (a copy allocates on every read): it stays the caller's until
// Release lets the statement go.
sqlite3_stmt* KeyValueStore::Find(std::string_view key) const {
    sqlite3_reset(_get);
    sqlite3_bind_text(_get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return sqlite3_step(_get) == SQLITE_ROW ? _get : nullptr;
}

void KeyValueStore::Release() const {
    sqlite3_reset(_get);
    sqlite3_clear_bindings(_get);
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    sqlite3_stmt* row = Find(key);
    int out = defaultValue;
    if (row && sqlite3_column_type(row, 0) == SQLITE_INTEGER) {
        // A number beyond 32 bits is not one the game wrote: it reads as absent, never wrapped.
        const int64_t value = sqlite3_column_int64(row, 0);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            out = static_cast<int>(value);
    }
    Release();
    return out;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    sqlite3_stmt* row = Find(key);
    float out = defaultValue;
    if (row && sqlite3_column_type(row, 0) == SQLITE_FLOAT) {
        // Beyond single precision the conversion is undefined; infinities convert as they are.
        const double value = sqlite3_column_double(row, 0);
        if (!std::isfinite(value) || std::fabs(value) <= static_cast<double>(FLT_MAX))
            out = static_cast<float>(value);
    }
    Release();
    return out;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    sqlite3_stmt* row = Find(key);
    std::string out(defaultValue);
    if (row && sqlite3_column_type(row, 0) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        out.assign(text, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    }
    Release();
    return out;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    bool found = Find(key) != nullptr;
    Release();
    return found;
}

bool KeyValueStore::Run(Op op, std::string_view key, const Value& value) {
    if (op == Op::Touch) return true;
    sqlite3_stmt* stmt = op == Op::Set ? _set : op == Op::Delete ? _delete : _deleteAll;
    // Bound without copies: the key and the text outlive the step, and the bindings are cleared
    // right after it.
    if (op != Op::DeleteAll)
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (op == Op::Set) {
        switch (value.kind) {
            case Value::Kind::Int:
                sqlite3_bind_int64(stmt, 2, value.i);
                break;
            case Value::Kind::Float:
                sqlite3_bind_double(stmt, 2, value.f);
                break;
            case Value::Kind::Text:
                sqlite3_bind_text(stmt, 2, value.text.data(), static_cast<int>(value.text.size()),
                                  SQLITE_STATIC);
                break;
        }
    }
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return done;
}

bool KeyValueStore::Committed(Op op, std::string_view key, const Value& value) {
    if (_path.empty()) return Run(op, key, value);
    bool ok = sqlite3_step(_begin) == SQLITE_DONE;
    sqlite3_reset(_begin);
    if (ok) ok = Run(op, key, value);
    if (ok) {
        ok = sqlite3_step(_serial) == SQLITE_ROW;
        const auto serial = static_cast<uint32_t>(sqlite3_column_int64(_serial, 0));
        sqlite3_reset(_serial);
        char sql[48];
        std::snprintf(sql, sizeof sql, "PRAGMA user_version = %u", (serial + 1) & SerialMask);
        ok = ok && Exec(_db, sql);
    }
    if (ok) {
        ok = sqlite3_step(_commit) == SQLITE_DONE;
        sqlite3_reset(_commit);
    }
    if (!ok) {
        _problem = sqlite3_errmsg(_db);
        if (!sqlite3_get_autocommit(_db)) Exec(_db, "ROLLBACK");
    }
    return ok;
}

void KeyValueStore::Apply(Op op, std::string_view key, const Value& value) {
    if (Committed(op, key, value)) return;
    // Disk full, the file made read-only, another process holding the lock: the run goes on in
    // memory from the values it had, and says so once.
    const std::string reason = _problem;
    UseMemory(_db);
    Run(op, key, value);
    Say("save file " + Quoted(_shownPath) + ": writing failed (" + reason +
        "); this run's progress from now on is not saved");
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Value v;
    v.i = value;
    Apply(Op::Set, key, v);
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    Value v;
    v.kind = Value::Kind::Float;
    v.f = static_cast<double>(value);
    Apply(Op::Set, key, v);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.kind = Value::Kind::Text;
    v.text = value;
    Apply(Op::Set, key, v);
}

void KeyValueStore::DeleteKey(std::string_view key) {
    Apply(Op::Delete, key, {});
}

void KeyValueStore::DeleteAll() {
    Apply(Op::DeleteAll, {}, {});
}

void KeyValueStore::Flush() {
    if (_path.empty()) return;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && !_flushFailureReported) {
        // The commits are safe in the log; only their copy into the main file is late.
        _flushFailureReported = true;
        Say("save file " + Quoted(_shownPath) + ": flush failed: " + sqlite3_errmsg(_db));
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
