#pragma once

// The persistent key-value store behind saved progress: integers, floats and strings under string
// keys, on SQLite in WAL mode. Every set is its own committed transaction, so a crash of the
// process right after a set returns loses nothing; Flush checkpoints the WAL into the main file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // Opens or creates the store. The file is checked through a read-only connection before
    // anything is written to it:
    // - a file that is not a store of ours (not a database, corrupt, another layout) is moved
    //   aside byte for byte with its -wal and -shm as <name>.damaged-<time>, and a fresh store
    //   starts;
    // - a write-ahead log that does not belong to a sound save (foreign, corrupt, or older than
    //   the save) is moved aside alone and the save is read as of its last checkpoint;
    // - a file that cannot be written (read-only, read-only folder, locked by another process)
    //   is never moved: the run starts from the values it can read and keeps its progress in
    //   memory.
    // Each of these says so in one line on stderr.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A key written with another kind, or a number the kind cannot hold (an integer outside 32
    // bits, a float beyond single precision), reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetInt(std::string_view key, int value);  // committed at once
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Flush();  // checkpoints the WAL

    // Where the store lives ("" when this run's progress is kept in memory only).
    const std::string& path() const { return _path; }

private:
    KeyValueStore() = default;

    enum class Op { Set, Delete, DeleteAll, Touch };  // Touch: a commit of the serial alone
    struct Value {
        enum class Kind { Int, Float, Text } kind = Kind::Int;
        int64_t i = 0;
        double f = 0.0;
        std::string_view text;
    };

    // Opens `path` for writing and proves it can be written; "" or why not.
    std::string OpenFile(const std::string& path);
    // Leaves the file: this run goes on in memory, from `snapshot`'s values when given.
    void UseMemory(sqlite3* snapshot);
    bool Prepare();
    void Close();
    sqlite3_stmt* Find(std::string_view key) const;
    void Release() const;  // after a Find: the row and the key binding go
    // One change, committed with the save's serial bumped; a failure moves the run to memory.
    void Apply(Op op, std::string_view key, const Value& value);
    bool Run(Op op, std::string_view key, const Value& value);
    bool Committed(Op op, std::string_view key, const Value& value);

    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    sqlite3_stmt* _begin = nullptr;
    sqlite3_stmt* _commit = nullptr;
    sqlite3_stmt* _serial = nullptr;
    std::string _path;
    std::string _shownPath;  // the file named in messages, also once in memory
    std::string _problem;    // why the last commit failed
    bool _flushFailureReported = false;
};

// The process-wide store the game reads and writes. Opens DefaultSavePath() on first use unless
// one was set (the executable's --save, tests' temporary files).
KeyValueStore& SaveStore();
void SetSaveStore(std::unique_ptr<KeyValueStore> store);
std::string DefaultSavePath();  // $XDG_DATA_HOME/rubble/save.db, else ~/.local/share/rubble/save.db

}  // namespace engine
