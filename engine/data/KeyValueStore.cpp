#include "engine/data/KeyValueStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void detail::SqliteRelease::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

void detail::SqliteRelease::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

namespace {

namespace fs = std::filesystem;
using detail::SqliteDb;

// The one object of a store, as SQLite keeps its definition. A file holding anything else (other
// column types, another key, a view, more objects) belongs to another program.
constexpr std::string_view TableSql =
    "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// How long opening and reads wait for another program's lock. Writes during play never wait: a
// change that meets the lock waits in memory and is retried.
constexpr int BusyTimeoutMs = 1000;
// How long the last retry waits when the store closes with changes still waiting.
constexpr int ClosingTimeoutMs = 2000;
constexpr auto FirstBackoff = std::chrono::milliseconds(20);
constexpr auto LongestBackoff = std::chrono::seconds(1);
// Every commit bumps the save's serial (SQLite's user_version, 31 bits used). A write-ahead log
// whose serial is older than the main file's is a stale copy and would roll the save back.
constexpr uint32_t SerialMask = 0x7fffffffu;
constexpr const char* NotSaved = " and its progress is not saved";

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

// SQLite's words for a failure, with the system's when it had one ("disk I/O error: No space
// left on device").
std::string Reason(sqlite3* db) {
    if (!db) return "out of memory";
    std::string reason = sqlite3_errmsg(db);
    if (const int error = sqlite3_system_errno(db); error != 0)
        reason += std::string(": ") + std::strerror(error);
    return reason;
}

bool Busy(int code) {
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

// What is at `path` when it is there but is not a file SQLite may open: "" for a regular file
// or nothing.
std::string NotAFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return "";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode)) return "a character device";
    if (S_ISBLK(info.st_mode)) return "a block device";
    if (S_ISDIR(info.st_mode)) return "a folder";
    return "not a regular file";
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
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
    detail::SqliteStatement stmt(raw);
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(raw); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            row.emplace_back(text ? text : "");
        }
    }
    // The error stays readable on the connection until the next call; finalizing keeps it.
    if (rc != SQLITE_DONE) return std::nullopt;
    return rows;
}

Check Layout(const std::vector<std::vector<std::string>>& objects) {
    if (objects.empty()) return {};
    const auto& first = objects.front();
    if (objects.size() == 1 && first[0] == "table" && first[1] == "store" && first[2] == TableSql)
        return {};
    bool named = false;
    for (const auto& o : objects)
        named = named || o[1] == "store";
    return {Check::NotOurs,
            named ? "its store has another layout" : "a database of something else"};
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
    if (Check layout = Layout(*objects); layout.kind != Check::Sound) return layout;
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

// The name SQLite is given for a file: a path starting "file:" is never read as a URI.
std::string FileName(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

// A read-only connection that never writes, not even the checkpoint SQLite runs when the last
// connection closes. `mainFileOnly` ignores the write-ahead log.
SqliteDb OpenReader(const std::string& path, bool mainFileOnly, Check& failure) {
    std::string name = FileName(path);
    int flags = SQLITE_OPEN_READONLY;
    if (mainFileOnly) {
        name = "file:" + UriPath(path) + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        failure = {Check::Unreadable, raw ? sqlite3_errmsg(raw) : "out of memory"};
        return nullptr;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    return db;
}

// A read-only view of the save when it is a sound store of ours, else nothing.
SqliteDb SoundReader(const std::string& path, bool mainFileOnly = false) {
    Check failure;
    SqliteDb reader = OpenReader(path, mainFileOnly, failure);
    if (reader && Inspect(reader.get()).kind == Check::Sound) return reader;
    return nullptr;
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

// Opening a save takes up to three passes of probe (a read-only look), decide (what the look
// calls for) and apply (the one move that acts on it); each move but accepting or refusing
// looks again.

struct Probe {
    bool exists = false;
    bool hasLog = false;       // a non-empty write-ahead log beside the save
    bool shmWasThere = false;  // else the look made the -shm, and a move removes it
    Check check;               // the save with its log
    SqliteDb reader;           // that view, when it opened
    SqliteDb mainOnly;         // the main file without its log, when it is sound on its own
};

Probe Look(const std::string& path) {
    Probe p;
    std::error_code ec;
    const std::string wal = path + "-wal";
    p.exists = fs::exists(fs::symlink_status(path, ec));
    p.hasLog = fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
    if (!p.exists) return p;
    p.shmWasThere = fs::exists(path + "-shm", ec);
    p.reader = OpenReader(path, false, p.check);
    if (p.reader) p.check = Inspect(p.reader.get());
    if (p.check.kind == Check::Sound && p.hasLog) {
        const auto mainSerial = MainFileSerial(path);
        if (mainSerial && Older(p.check.serial, *mainSerial))
            p.check = {Check::NotOurs, "the write-ahead log is older than the save"};
    }
    // The main file alone tells a faulty log from a faulty save, and is what a folder that
    // cannot take the log's companions still lets be read. A lock is never read past.
    const bool cutShort = p.check.code == SQLITE_READONLY_ROLLBACK;
    const bool needsMain =
        p.check.kind == Check::NotOurs
            ? p.hasLog
            : p.check.kind == Check::Unreadable && !cutShort && !Busy(p.check.code) && !p.hasLog;
    if (needsMain) p.mainOnly = SoundReader(path, true);
    return p;
}

enum class Move { Accept, MoveOrphanLog, RollBack, Refuse, MoveLog, MoveSave };

Move Decide(const Probe& p) {
    if (!p.exists) return p.hasLog ? Move::MoveOrphanLog : Move::Accept;
    switch (p.check.kind) {
        case Check::Sound:
            return Move::Accept;
        case Check::Unreadable:
            // A journal of a transaction cut short (a kill while the save was being made): only
            // a writing connection rolls it back. Else locked or no permission: nothing is
            // moved, another program may be using the file.
            return p.check.code == SQLITE_READONLY_ROLLBACK ? Move::RollBack : Move::Refuse;
        case Check::NotOurs:
            break;
    }
    // The log alone is at fault when the main file is sound without it.
    return p.mainOnly ? Move::MoveLog : Move::MoveSave;
}

// Where the passes left the save: usable (`unusable` empty) or not, and which values a run in
// memory starts from.
struct Verdict {
    std::string unusable;
    SqliteDb values;
    bool fresh = false;  // there was no save: this run makes it
};

Verdict Refused(std::string reason, SqliteDb values = nullptr) {
    return {std::move(reason), std::move(values), false};
}

std::optional<Verdict> MoveOrphanLog(const std::string& path) {
    std::error_code ec;
    const std::string aside = AsideName(path);
    // A log without its save would be played into a new, empty one.
    if (!MoveIfThere(path + "-wal", aside + "-wal", ec))
        return Refused("a write-ahead log without its save cannot be moved aside: " + ec.message());
    fs::remove(path + "-shm", ec);
    Say("save file " + Quoted(path) + " is missing but its write-ahead log is there; " +
        "moved it aside to " + Quoted(aside + "-wal") + ", starting with an empty store");
    return std::nullopt;
}

void RollBack(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(FileName(path).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteDb recover(raw);
    if (rc != SQLITE_OK) return;
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    Exec(raw, "SELECT count(*) FROM sqlite_master");
}

std::optional<Verdict> MoveLog(const std::string& path, Probe& p) {
    std::error_code ec;
    const std::string aside = AsideName(path);
    if (!MoveIfThere(path + "-wal", aside + "-wal", ec) ||
        !MoveIfThere(path + "-shm", aside + "-shm", ec)) {
        // The save itself is sound: this run starts from it without its log.
        return Refused(p.check.reason + "; cannot move the write-ahead log aside: " + ec.message(),
                       std::move(p.mainOnly));
    }
    Say("save file " + Quoted(path) + ": its write-ahead log is not part of the save (" +
        p.check.reason + "); moved it aside to " + Quoted(aside + "-wal") +
        ", the save is read as of its last checkpoint");
    return std::nullopt;
}

std::optional<Verdict> MoveSave(const std::string& path, const Probe& p) {
    std::error_code ec;
    const std::string aside = AsideName(path);
    if (!MoveIfThere(path, aside, ec))
        return Refused(p.check.reason + "; cannot move it aside: " + ec.message());
    MoveIfThere(path + "-wal", aside + "-wal", ec);
    MoveIfThere(path + "-shm", aside + "-shm", ec);
    Say("save file " + Quoted(path) + " is damaged (" + p.check.reason + "); moved aside to " +
        Quoted(aside) + ", starting with an empty store");
    return std::nullopt;
}

// Carries out one decision; nothing when the save is to be looked at again.
std::optional<Verdict> Carry(const std::string& path, Move move, Probe& p) {
    if (move == Move::Accept) return Verdict{"", nullptr, !p.exists};
    if (move == Move::MoveOrphanLog) return MoveOrphanLog(path);
    if (move == Move::Refuse) return Refused(p.check.reason, std::move(p.mainOnly));
    p.reader.reset();
    if (move == Move::RollBack) {
        RollBack(path);
        return std::nullopt;
    }
    std::error_code ec;
    if (!p.shmWasThere) fs::remove(path + "-shm", ec);  // made by the look just taken
    return move == Move::MoveLog ? MoveLog(path, p) : MoveSave(path, p);
}

Verdict Settle(const std::string& path) {
    for (int pass = 0; pass < 3; ++pass) {
        Probe probe = Look(path);
        if (auto verdict = Carry(path, Decide(probe), probe)) return std::move(*verdict);
    }
    return {};
}

// A save's folder is made when it is missing; a failure shows when the file is opened.
void MakeFolder(const std::string& path) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
}

// What a save being made leaves when it cannot be made: nothing of it stays.
void RemoveMade(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(path + suffix, ec);
}

struct Save {
    std::unique_ptr<KeyValueStore> store;
};
std::unique_ptr<KeyValueStore>& Installed() {
    return ProcessWide<Save>().store;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path, Lock lock) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->_shownPath = path;
    if (const std::string what = NotAFile(path); !what.empty()) {
        store->UseMemory(nullptr);
        Say("save file " + Quoted(path) + " is not a regular file but " + what +
            "; this run plays from memory" + NotSaved);
        return store;
    }
    MakeFolder(path);
    if (lock == Lock::OneGame && !store->TakeGameLock(path)) {
        SqliteDb values = SoundReader(path);
        store->_heldByAnotherGame = true;
        store->UseMemory(values.get());
        Say("save file " + Quoted(path) + " is in use by another running game; this run plays " +
            "from memory" + NotSaved);
        return store;
    }
    Verdict verdict = Settle(path);
    if (verdict.unusable.empty()) {
        // The look is over before the file is opened for writing: a journal left by a kill
        // while the save was being made is rolled back only by a connection of its own.
        verdict.values.reset();
        verdict.unusable = store->OpenFile(path);
        if (verdict.unusable.empty()) return store;
        if (verdict.fresh)
            RemoveMade(path);
        else
            verdict.values = SoundReader(path);
    }
    store->UseMemory(verdict.values.get());
    const char* cannot = verdict.fresh ? "created" : verdict.values ? "written" : "used";
    Say("save file " + Quoted(path) + " cannot be " + cannot + " (" + verdict.unusable +
        "); this run starts " + (verdict.values ? "from its saved values" : "with an empty store") +
        NotSaved);
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->UseMemory(nullptr);
    return store;
}

// The lock file is never removed: removing it would let two games lock two different files.
bool KeyValueStore::TakeGameLock(const std::string& path) {
    const std::string file = path + ".lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    // A folder that takes no lock file takes no save either; opening the save says why.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        _lockFd = fd;
        return true;
    }
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
}

std::string KeyValueStore::FailOpen(std::string reason) {
    Close();
    _path.clear();
    return reason;
}

std::optional<int64_t> KeyValueStore::PeekInt(const std::string& path, std::string_view key) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    SqliteDb reader = SoundReader(path);
    if (!reader) return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(reader.get(), "SELECT value FROM store WHERE key = ?1", -1, &raw,
                           nullptr) != SQLITE_OK)
        return std::nullopt;
    detail::SqliteStatement stmt(raw);
    sqlite3_bind_text(raw, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_type(raw, 0) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(raw, 0);
}

std::string KeyValueStore::OpenFile(const std::string& path) {
    _path = path;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(FileName(path).c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    _db.reset(raw);
    if (rc != SQLITE_OK) return FailOpen(Reason(raw));
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) return FailOpen("the file is read-only");
    // NORMAL sync in WAL mode keeps every commit across a crash of the process; Flush
    // checkpoints and syncs the main file.
    auto mode = Query(raw, "PRAGMA journal_mode = WAL");
    if (!mode || mode->empty()) return FailOpen(Reason(raw));
    if (mode->front().front() != "wal")
        return FailOpen("cannot keep a write-ahead log (" + mode->front().front() + ")");
    if (!Exec(raw, "PRAGMA synchronous = NORMAL")) return FailOpen(Reason(raw));
    const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(TableSql.substr(13));
    if (!Exec(raw, create.c_str()) || !Prepare()) return FailOpen(Reason(raw));
    // One empty commit proves the file, its log and its lock can be had for writing; a lock
    // another program holds only makes the first changes wait. Later writes never wait.
    _writeWaitMs = BusyTimeoutMs;
    const int touched = Transaction([] { return true; });
    _writeWaitMs = 0;
    if (touched != SQLITE_OK && !Busy(touched)) return FailOpen(_problem);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FailOpen("the file went as it was opened");
    _device = static_cast<uint64_t>(info.st_dev);
    _inode = static_cast<uint64_t>(info.st_ino);
    return {};
}

bool KeyValueStore::Prepare() {
    struct {
        detail::SqliteStatement* stmt;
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
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(_db.get(), s.sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        s.stmt->reset(raw);
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

void KeyValueStore::UseMemory(sqlite3* snapshot) {
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    SqliteDb memory(raw);
    if (snapshot) {
        sqlite3_backup* copy = sqlite3_backup_init(raw, "main", snapshot, "main");
        const int rc = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE) {
            // Whatever could not be read starts at the defaults.
            raw = nullptr;
            sqlite3_open(":memory:", &raw);
            memory.reset(raw);
        }
    }
    Close();
    _db = std::move(memory);
    _path.clear();
    const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(TableSql.substr(13));
    Exec(_db.get(), create.c_str());
    Prepare();
}

void KeyValueStore::Close() {
    for (auto* s : {&_get, &_set, &_delete, &_deleteAll, &_begin, &_commit, &_serial})
        s->reset();
    _db.reset();
}

KeyValueStore::~KeyValueStore() {
    if (waitingChanges() > 0 && _db) {
        // The last chance for what waits: wait for the lock a little, then say what is lost.
        _writeWaitMs = ClosingTimeoutMs;
        _retryAt = {};
        RetryWaiting();
        if (const size_t lost = waitingChanges(); lost > 0)
            Say("save file " + Quoted(_shownPath) + ": another program held its lock until the " +
                "game ended; the last " + std::to_string(lost) + " changes are not saved");
    }
    Close();
    if (_lockFd >= 0) ::close(_lockFd);
}

// The key is bound without a copy (a copy allocates on every read): it stays the caller's until
// Release lets the statement go.
sqlite3_stmt* KeyValueStore::Find(std::string_view key) const {
    sqlite3_stmt* get = _get.get();
    sqlite3_reset(get);
    sqlite3_bind_text(get, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return sqlite3_step(get) == SQLITE_ROW ? get : nullptr;
}

void KeyValueStore::Release() const {
    sqlite3_reset(_get.get());
    sqlite3_clear_bindings(_get.get());
}

const KeyValueStore::Waiting* KeyValueStore::WaitingFor(std::string_view key) const {
    static const Waiting deleted{Op::Delete, Value::Kind::Int, 0, 0.0, {}};
    if (auto it = _waiting.find(key); it != _waiting.end()) return &it->second;
    return _waitingDeleteAll ? &deleted : nullptr;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    if (const Waiting* w = WaitingFor(key))
        return w->op == Op::Set && w->kind == Value::Kind::Int ? static_cast<int>(w->i)
                                                               : defaultValue;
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
    if (const Waiting* w = WaitingFor(key))
        return w->op == Op::Set && w->kind == Value::Kind::Float ? static_cast<float>(w->f)
                                                                 : defaultValue;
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
    if (const Waiting* w = WaitingFor(key))
        return w->op == Op::Set && w->kind == Value::Kind::Text ? w->text
                                                                : std::string(defaultValue);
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
    if (const Waiting* w = WaitingFor(key)) return w->op == Op::Set;
    bool found = Find(key) != nullptr;
    Release();
    return found;
}

bool KeyValueStore::Run(Op op, std::string_view key, const Value& value) {
    if (op == Op::Touch) return true;
    sqlite3_stmt* stmt = (op == Op::Set ? _set : op == Op::Delete ? _delete : _deleteAll).get();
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

// A clear first, then every waiting change in key order (one per key: the last one set).
bool KeyValueStore::RunWaiting() {
    if (_waitingDeleteAll && !Run(Op::DeleteAll, {}, {})) return false;
    for (const auto& [key, w] : _waiting) {
        const Value value{w.kind, w.i, w.f, w.text};
        if (!Run(w.op, key, value)) return false;
    }
    return true;
}

template <class Body>
int KeyValueStore::Transaction(Body&& body) {
    sqlite3* db = _db.get();
    sqlite3_busy_timeout(db, _writeWaitMs);
    int rc = sqlite3_step(_begin.get());
    sqlite3_reset(_begin.get());
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    if (rc == SQLITE_DONE) rc = body() ? SQLITE_OK : sqlite3_extended_errcode(db);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(_serial.get()) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db);
        const auto serial = static_cast<uint32_t>(sqlite3_column_int64(_serial.get(), 0));
        sqlite3_reset(_serial.get());
        char sql[48];
        std::snprintf(sql, sizeof sql, "PRAGMA user_version = %u", (serial + 1) & SerialMask);
        if (rc == SQLITE_OK && !Exec(db, sql)) rc = sqlite3_extended_errcode(db);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(_commit.get());
        sqlite3_reset(_commit.get());
        if (rc == SQLITE_DONE) return SQLITE_OK;
    }
    if (rc == SQLITE_DONE || rc == SQLITE_OK) rc = sqlite3_extended_errcode(db);
    _problem = Reason(db);
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    return rc == SQLITE_OK ? SQLITE_ERROR : rc;
}

void KeyValueStore::Keep(Op op, std::string_view key, const Value& value) {
    if (op == Op::DeleteAll) {
        _waiting.clear();
        _waitingDeleteAll = true;
        return;
    }
    auto it = _waiting.find(key);
    if (it == _waiting.end()) it = _waiting.emplace(std::string(key), Waiting{}).first;
    Waiting& w = it->second;
    w = {op, value.kind, value.i, value.f, std::string(value.text)};
}

void KeyValueStore::Wait() {
    _backoff = _backoff == Clock::duration{}
                   ? Clock::duration(FirstBackoff)
                   : std::min<Clock::duration>(_backoff * 2, LongestBackoff);
    _retryAt = Clock::now() + _backoff;
}

// Read-only, full, gone: the run goes on in memory from the values it had, waiting changes
// included, and says so once.
void KeyValueStore::LeaveFile(const std::string& reason) {
    UseMemory(_db.get());
    RunWaiting();
    _waiting.clear();
    _waitingDeleteAll = false;
    Say("save file " + Quoted(_shownPath) + ": writing failed (" + reason +
        "); this run's progress from now on is not saved");
}

// Writes to a file that was removed or replaced would reach no save: a player's backup put back
// while the game runs stays as it was put back.
bool KeyValueStore::Gone() const {
    struct stat info {};
    return ::stat(_path.c_str(), &info) != 0 || static_cast<uint64_t>(info.st_dev) != _device ||
           static_cast<uint64_t>(info.st_ino) != _inode;
}

void KeyValueStore::Apply(Op op, std::string_view key, const Value& value) {
    if (!_path.empty() && Gone()) LeaveFile("the file was removed or replaced");
    if (_path.empty()) {
        Run(op, key, value);
        return;
    }
    if (waitingChanges() > 0) {
        // Behind the waiting ones, never before them.
        Keep(op, key, value);
        RetryWaiting();
        return;
    }
    const int rc = Transaction([&] { return Run(op, key, value); });
    if (rc == SQLITE_OK) return;
    if (Busy(rc)) {
        Keep(op, key, value);
        Wait();
        return;
    }
    const std::string reason = _problem;
    LeaveFile(reason);
    Run(op, key, value);
}

void KeyValueStore::RetryWaiting() {
    if (waitingChanges() == 0 || _path.empty() || Clock::now() < _retryAt) return;
    if (Gone()) {
        LeaveFile("the file was removed or replaced");
        return;
    }
    const int rc = Transaction([this] { return RunWaiting(); });
    if (rc == SQLITE_OK) {
        _waiting.clear();
        _waitingDeleteAll = false;
        _backoff = {};
        return;
    }
    if (Busy(rc)) {
        Wait();
        return;
    }
    const std::string reason = _problem;
    LeaveFile(reason);
}

bool KeyValueStore::StillWrites() {
    if (_path.empty()) return false;
    if (waitingChanges() > 0) return true;  // another program's lock: the file is there
    const int rc = Transaction([] { return true; });
    if (rc != SQLITE_OK && !Busy(rc)) LeaveFile(_problem);
    return !_path.empty();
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
    RetryWaiting();
    if (_path.empty() || waitingChanges() > 0) return;
    const int rc =
        sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // The commits are safe in the log; only their copy into the main file is late, and a lock
    // held elsewhere only puts it off.
    if (rc != SQLITE_OK && !Busy(rc) && !_flushFailureReported) {
        _flushFailureReported = true;
        Say("save file " + Quoted(_shownPath) + ": flush failed: " + Reason(_db.get()));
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

void RetrySaveWrites() {
    if (auto& store = Installed()) store->RetryWaiting();
}

bool SaveSaysFolderFails(const std::string& folder) {
    const auto& store = Installed();
    if (!store || store->heldByAnotherGame()) return false;
    auto resolved = [](fs::path p) {
        std::error_code ec;
        p = fs::weakly_canonical(p.empty() ? fs::path(".") : p, ec);
        return ec ? fs::path() : p;
    };
    const fs::path saveFolder = resolved(fs::path(store->shownPath()).parent_path());
    if (saveFolder.empty() || saveFolder != resolved(folder)) return false;
    return !store->StillWrites();
}

// Tries XDG_DATA_HOME, then HOME, then the user's passwd entry, and at last a file in the working
// directory. It creates no directories; Open does that.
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
