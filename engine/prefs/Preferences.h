#pragma once
// The key/value preferences store: integers, floats and strings under string
// keys, kept in one SQLite database in the data folder.
//
// Every Set/Delete is its own transaction and is on disk (WAL, synchronous=
// FULL) when the call returns, so Save() has nothing to do; a crash or kill
// right after a write keeps it. Keys and values only ever travel as bound
// parameters, never as SQL text.
//
// Each key holds one kind of value; reading it as another kind answers the
// caller's default (GetInt on a key stored with SetString gives the
// default). A database file that SQLite cannot read is renamed to
// "<file>.corrupt-<unix seconds>" (kept, never deleted) and a fresh store is
// started, with an error log line.
//
// Main thread by design; calls are serialised by a mutex, so a stray call
// from another thread is safe but slow.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tumbla {

class Preferences {
public:
    // Opens (or creates) the store at `path`. Never returns null: when even a
    // fresh database cannot be created the store runs in memory only and
    // says so in the log (writes then last for the process).
    static std::unique_ptr<Preferences> Open(const std::string& path);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Each returns true once the value is durable; false (and a log line)
    // when the database refused the write.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Kept for callers written against a store with explicit saves: every
    // write is already durable, so this does nothing.
    void Save() {}

    // The database file this store uses ("" when running in memory).
    const std::string& Path() const { return path; }

private:
    enum class Kind : int { Int = 1, Float = 2, String = 3 };
    struct Statements;

    Preferences() = default;
    bool OpenFile(const std::string& file, std::string& error);
    bool Prepare(std::string& error);
    void Close();
    bool Write(std::string_view key, Kind kind, const void* value);
    bool StepWrite(sqlite3_stmt* stmt, std::string_view what);

    std::string path;
    sqlite3* db = nullptr;
    std::unique_ptr<Statements> stmts;
    mutable std::mutex mutex;
};

}  // namespace tumbla
