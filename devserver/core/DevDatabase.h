#pragma once
// The stand-in backends' SQLite database. Every statement takes its values
// as bound parameters: outside text never becomes part of SQL.
//
// One connection shared by the server's worker threads behind a recursive
// lock. A handler that needs several statements to be atomic (check a code,
// then store an application) holds Lock() across them.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tumbla {

using DbValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

struct DbRow {
    std::vector<DbValue> values;

    // Column as a number/text; NULL and mismatched types give 0 / "".
    std::int64_t Int(std::size_t column) const;
    double Real(std::size_t column) const;
    std::string Text(std::size_t column) const;
};

struct DbResult {
    bool ok = false;
    std::vector<DbRow> rows;
    std::int64_t lastInsertId = 0;
    int changes = 0;
    std::string error;
};

class DevDatabase {
public:
    // Opens (creating when missing) the database file and its schema; the
    // built-in cash rules are seeded into an empty rule table. Nothing
    // (with `error` set) when the file cannot be opened.
    static std::unique_ptr<DevDatabase> Open(const std::string& path, std::string* error);
    ~DevDatabase();
    DevDatabase(const DevDatabase&) = delete;
    DevDatabase& operator=(const DevDatabase&) = delete;

    // Runs one statement with its parameters bound in order (?1, ?2, ...).
    // Failures are logged and reported in the result.
    DbResult Run(std::string_view sql, std::initializer_list<DbValue> params = {});
    DbResult Run(std::string_view sql, const std::vector<DbValue>& params);

    // Holds the connection for a sequence of statements.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(mutex); }

private:
    explicit DevDatabase(sqlite3* db);
    bool Migrate(std::string* error);
    sqlite3_stmt* Prepared(std::string_view sql, std::string* error);

    sqlite3* db = nullptr;
    std::recursive_mutex mutex;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

}  // namespace tumbla
