#pragma once

// The persistent key-value store behind saved progress: integers, floats and strings under string
// keys, on SQLite in WAL mode. Every set is its own committed transaction, so a crash of the
// process right after a set returns loses nothing; Flush checkpoints the WAL into the main file.

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // Opens or creates the store; a file that is not a usable store is moved aside as
    // <name>.damaged-<time>, one line says so on stderr, and the store starts empty. When the
    // location cannot be used at all (no permission), the store lives in memory for this run and
    // one line on stderr says so.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A key written with another kind reads as the default.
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

    // Where the store lives ("" when it fell back to memory).
    const std::string& path() const { return _path; }

private:
    KeyValueStore() = default;
    static constexpr int kOk = 0, kDamaged = 1, kUnusable = 2;
    // kOk, kDamaged (the file is not a store of ours) or kUnusable (it cannot be opened).
    int Init(const std::string& path, std::string& problem);
    // Classifies the last SQLite error of the open database.
    int Failure() const;
    void Close();
    sqlite3_stmt* Find(std::string_view key) const;
    void Write(sqlite3_stmt* stmt, const char* what);

    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    std::string _path;
    bool _writeFailureReported = false;
};

// The process-wide store the game reads and writes. Opens DefaultSavePath() on first use unless
// one was set (the executable's --save, tests' temporary files).
KeyValueStore& SaveStore();
void SetSaveStore(std::unique_ptr<KeyValueStore> store);
std::string DefaultSavePath();  // $XDG_DATA_HOME/rubble/save.db, else ~/.local/share/rubble/save.db

}  // namespace engine
