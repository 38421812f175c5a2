#pragma once

// The persistent key-value store behind saved progress: integers, floats and strings under string
// keys, on SQLite in WAL mode. Every set is its own committed transaction, so a crash of the
// process right after a set returns loses nothing; Flush checkpoints the WAL into the main file.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace detail {
// Closes a SQLite connection or finalizes a statement when its owner goes.
struct SqliteRelease {
    void operator()(sqlite3* db) const;
    void operator()(sqlite3_stmt* stmt) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteRelease>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteRelease>;
}  // namespace detail

class KeyValueStore {
public:
    // OneGame: the store holds an exclusive advisory lock on <save>.lock while it lives (the
    // kernel drops it when the process dies), so a second game on the same save plays from
    // memory instead of writing over the first one's progress.
    enum class Lock { None, OneGame };

    // Opens or creates the store. A path that is there but is not a regular file (a FIFO, a
    // socket, a device, a folder) is never opened: the run plays from memory and nothing is made
    // beside it. The file is checked through a read-only connection before anything is written
    // to it:
    // - a file that is not a store of ours (not a database, corrupt, another layout) is moved
    //   aside byte for byte with its -wal and -shm as <name>.damaged-<time>, and a fresh store
    //   starts;
    // - a write-ahead log that does not belong to a sound save (foreign, corrupt, or older than
    //   the save) is moved aside alone and the save is read as of its last checkpoint;
    // - a file that cannot be written (read-only, read-only folder, full disk, unreadable) is
    //   never moved: the run starts from the values it can read and keeps its progress in
    //   memory.
    // Each of these says so in one line on stderr.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, Lock lock = Lock::None);
    // A store that keeps its values in memory only.
    static std::unique_ptr<KeyValueStore> InMemory();
    // The integer under `key` in the store at `path`, read without writing anything to the
    // file (opening a store writes to it); empty when `path` is not a regular file holding a
    // sound store of ours with an integer under `key`.
    static std::optional<int64_t> PeekInt(const std::string& path, std::string_view key);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A key written with another kind, or a number the kind cannot hold (an integer outside 32
    // bits, a float beyond single precision), reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // Each change is committed at once. While another program holds the file's write lock the
    // change waits in memory (later reads see it) and is written, with every other waiting one,
    // at the first retry that finds the lock free: retries back off from 20 ms to 1 s and come
    // with later changes and with RetryWaiting. Only a file that fails otherwise (read-only,
    // full, gone) moves the run to memory, with one line on stderr.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Flush();  // writes what waits if it can, then checkpoints the WAL
    // Writes the waiting changes if their retry is due; cheap when nothing waits.
    void RetryWaiting();
    // Commits nothing but the serial, to learn whether the file still takes writes: false once
    // the run is in memory (a file that fails now says so in its one line and leaves it).
    bool StillWrites();
    size_t waitingChanges() const { return _waiting.size() + (_waitingDeleteAll ? 1 : 0); }

    // Where the store lives ("" when this run's progress is kept in memory only).
    const std::string& path() const { return _path; }
    // The file this store was opened on, also once the run is in memory.
    const std::string& shownPath() const { return _shownPath; }
    // Whether another running game holds the save (opened with Lock::OneGame): this run is in
    // memory.
    bool heldByAnotherGame() const { return _heldByAnotherGame; }

private:
    KeyValueStore() = default;

    enum class Op { Set, Delete, DeleteAll, Touch };  // Touch: a commit of the serial alone
    struct Value {
        enum class Kind { Int, Float, Text } kind = Kind::Int;
        int64_t i = 0;
        double f = 0.0;
        std::string_view text;
    };
    // A change kept until the file's lock is free.
    struct Waiting {
        Op op = Op::Set;
        Value::Kind kind = Value::Kind::Int;
        int64_t i = 0;
        double f = 0.0;
        std::string text;
    };
    using Clock = std::chrono::steady_clock;

    // Opens `path` for writing and proves it can be written; "" or why not.
    std::string OpenFile(const std::string& path);
    std::string FailOpen(std::string reason);
    // Leaves the file: this run goes on in memory, from `snapshot`'s values when given.
    void UseMemory(sqlite3* snapshot);
    bool Prepare();
    void Close();
    bool TakeGameLock(const std::string& path);
    sqlite3_stmt* Find(std::string_view key) const;
    void Release() const;  // after a Find: the row and the key binding go
    // The change waiting for `key`: nullptr when the file's value stands.
    const Waiting* WaitingFor(std::string_view key) const;
    // One change, committed with the save's serial bumped.
    void Apply(Op op, std::string_view key, const Value& value);
    bool Run(Op op, std::string_view key, const Value& value);
    bool RunWaiting();
    void Keep(Op op, std::string_view key, const Value& value);
    void Wait();
    void LeaveFile(const std::string& reason);
    // Whether the file at the path is no longer the one this store writes (removed, replaced).
    bool Gone() const;
    // Runs `body` in one write transaction that bumps the serial: SQLITE_OK or the failure.
    template <class Body>
    int Transaction(Body&& body);

    detail::SqliteDb _db;
    detail::SqliteStatement _get, _set, _delete, _deleteAll, _begin, _commit, _serial;
    std::string _path;
    std::string _shownPath;  // the file named in messages, also once in memory
    std::string _problem;    // why the last commit failed
    std::map<std::string, Waiting, std::less<>> _waiting;
    bool _waitingDeleteAll = false;  // runs before the waiting changes
    Clock::time_point _retryAt{};
    Clock::duration _backoff{};
    int _writeWaitMs = 0;  // how long a write waits for another program's lock (reads wait 1 s)
    uint64_t _device = 0, _inode = 0;  // the file written, as it was opened
    int _lockFd = -1;
    bool _heldByAnotherGame = false;
    bool _flushFailureReported = false;
};

// The process-wide store the game reads and writes. Opens DefaultSavePath() on first use unless
// one was set (the game's save, tests' temporary files).
KeyValueStore& SaveStore();
void SetSaveStore(std::unique_ptr<KeyValueStore> store);
// Retries the installed store's waiting changes (once a frame, from the engine's systems).
void RetrySaveWrites();
// Whether the installed store keeps its file in `folder` and has said, or says now, that it
// cannot write there: a neighbour that fails to write in the same folder adds no line of its own.
bool SaveSaysFolderFails(const std::string& folder);
std::string DefaultSavePath();  // $XDG_DATA_HOME/rubble/save.db, else ~/.local/share/rubble/save.db

}  // namespace engine
