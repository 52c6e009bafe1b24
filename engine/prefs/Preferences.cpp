/*
 * Stores typed key-value pairs in one SQLite table. Open creates the object, checks the file and
 * prepares a fixed set of statements; a damaged file is moved aside, and a store in memory stands
 * in when no file can be used. Reads and writes then take the mutex, bind a prepared statement,
 * step it and reset it on the way out. The statements are shared state, so two calls must not use
 * them at once. Each row carries its kind, and a getter answers only for a row of its own kind.
 */
#include "engine/prefs/Preferences.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "[Prefs] ";

void LogError(const std::string& text) {
    EngineLog::Write(LogSeverity::Error, kTag + text);
}

// One statement, finalised with its owner.
struct Stmt {
    // Stays null until prepared; sqlite3_finalize ignores null, so a half-filled set can be
    // destroyed.
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

bool IsCorruption(int code) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff gives 11, which is SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Moves `file` and its journal sidecars to "<file>.corrupt-<seconds>[-n]" so
// the bytes stay available for inspection.
void MoveAside(const std::string& file) {
    namespace fs = std::filesystem;
    std::string target = file + ".corrupt-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    // Avoids replacing an earlier damaged copy: if the name for this second is taken, "-1" is
    // tried, then "-2", and so on.
    for (int n = 1; fs::exists(target, ec); ++n) {
        target = file + ".corrupt-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) {
        LogError("cannot move damaged store " + file + " aside: " + ec.message());
        // The file is still in its place here; Open tries it once more and turns to memory if that
        // fails too.
        return;
    }
    // The sidecars must follow the database under its new name. Left behind, an old journal would
    // sit beside the fresh file that Open creates at the original path.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        if (fs::exists(file + side, ec)) fs::rename(file + side, target + side, ec);
    }
    LogError("store " + file + " was unreadable; moved it to " + target + " and started an empty one");
}

}  // namespace

struct Preferences::Statements {
    Stmt get, upsert, has, remove, removeAll;
};

// Makes up to three attempts: the file, the same path again after a damaged file was moved aside,
// then memory. The result is never null; if even the memory store fails, the object remains and
// its calls must cope with missing statements.
std::unique_ptr<Preferences> Preferences::Open(const std::string& path) {
    std::unique_ptr<Preferences> prefs(new Preferences());
    std::string error;
    if (prefs->OpenFile(path, error)) return prefs;
    // Only the "corrupt:" prefix set by OpenFile and Prepare leads to moving the file. Other
    // errors, such as a denied permission, leave it untouched.
    if (!error.empty() && error.rfind("corrupt:", 0) == 0) {
        // OpenFile overwrites db, so the old connection has to be closed before each new attempt,
        // and before the file is renamed.
        prefs->Close();
        MoveAside(path);
        if (prefs->OpenFile(path, error)) return prefs;
    }
    prefs->Close();
    LogError("cannot open store " + path + " (" + error + "); preferences will last for this run only");
    std::string memoryError;
    if (!prefs->OpenFile(":memory:", memoryError)) {
        LogError("cannot open an in-memory store either: " + memoryError);
    }
    // An empty path marks the memory store; StepWrite relies on it when it words an error.
    prefs->path.clear();
    return prefs;
}

Preferences::~Preferences() {
    Close();
}

void Preferences::Close() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while any prepared statement is
    // left, and the connection would leak.
    stmts.reset();
    if (db) sqlite3_close(db);
    db = nullptr;
}

// Opens the file and checks it reads as a database. `error` starts with
// "corrupt:" when the file exists but is not a usable database.
bool Preferences::OpenFile(const std::string& file, std::string& error) {
    path = file;
    // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so the callers' lock
    // on mutex is what keeps threads apart.
    int rc = sqlite3_open_v2(file.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it holds the
        // detailed message; without one, only the code can be described.
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);

    // integrity_check reads every page, which is cheap for a store of this
    // size, and catches a damaged file now instead of at some later read.
    // (quick_check would pass a key index that disagrees with the rows:
    // writes would then succeed and later reads answer the old value.)
    const char* setup[] = {
        "PRAGMA integrity_check",
        "PRAGMA journal_mode=WAL",
        "PRAGMA synchronous=FULL",
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
    };
    for (const char* sql : setup) {
        std::string checkResult;
        char* message = nullptr;
        rc = sqlite3_exec(
            db, sql,
            [](void* out, int columns, char** values, char**) {
                // Runs once per result row and keeps the first column of the last row. A sound
                // file gives the single row "ok"; a damaged one leaves its last reported problem
                // here.
                if (columns > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
                return 0;
            },
            &checkResult, &message);
        // Copied before sqlite3_free releases the message.
        const std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        if (rc != SQLITE_OK) {
            error = (IsCorruption(rc) ? "corrupt: " : "") + text;
            return false;
        }
        // Damage found by the check arrives as result rows while rc is still SQLITE_OK, so the
        // text has to be compared as well.
        if (std::strcmp(sql, "PRAGMA integrity_check") == 0 && checkResult != "ok") {
            error = "corrupt: integrity check says " + checkResult;
            return false;
        }
    }
    return Prepare(error);
}

bool Preferences::Prepare(std::string& error) {
    // Assigned before preparing because the list below points into it. After a failure some
    // entries may still be null, and Close drops the whole set.
    stmts = std::make_unique<Statements>();
    struct {
        sqlite3_stmt** target;
        const char* sql;
    } list[] = {
        {&stmts->get.s, "SELECT kind, value FROM prefs WHERE key = ?1"},
        {&stmts->upsert.s,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&stmts->has.s, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&stmts->remove.s, "DELETE FROM prefs WHERE key = ?1"},
        {&stmts->removeAll.s, "DELETE FROM prefs"},
    };
    for (auto& item : list) {
        // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused for a
        // long time.
        const int rc = sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.target, nullptr);
        if (rc != SQLITE_OK) {
            error = (IsCorruption(rc) ? "corrupt: " : "") + std::string(sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

namespace {

// Binds the key as parameter 1. SQLITE_TRANSIENT: SQLite copies the bytes,
// so the view need not outlive the call.
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    // The length is passed explicitly because a view need not end in a NUL.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Resets a statement on scope exit so it never holds a read lock open.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        if (stmt) {
            sqlite3_reset(stmt);
            // A reset keeps the bound values, so they are cleared separately; this releases the
            // copied key and text and leaves nothing for the next use.
            sqlite3_clear_bindings(stmt);
        }
    }
};

}  // namespace

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(mutex);
    // stmts is null when setup stopped before Prepare even for the memory store; reads then give
    // the default and writes report false.
    if (!stmts) return defaultValue;
    sqlite3_stmt* stmt = stmts->get.s;
    // Declared after the lock, so it is destroyed first and the shared statement is reset while
    // the mutex is still held.
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    // A missing key, a failed step and a row of another kind all end in the default. A key last
    // written by SetFloat therefore does not answer GetInt.
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::Int)) {
        return defaultValue;
    }
    return static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1));
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex);
    if (!stmts) return defaultValue;
    sqlite3_stmt* stmt = stmts->get.s;
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::Float)) {
        return defaultValue;
    }
    // A float widens to SQLite's double without loss, so narrowing it again returns the number
    // that was written.
    return static_cast<float>(sqlite3_column_double(stmt, 1));
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex);
    if (!stmts) return std::string(defaultValue);
    sqlite3_stmt* stmt = stmts->get.s;
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    if (sqlite3_step(stmt) != SQLITE_ROW || sqlite3_column_int(stmt, 0) != static_cast<int>(Kind::String)) {
        return std::string(defaultValue);
    }
    // The text is fetched before its byte count, the order SQLite asks for, and copied before the
    // reset invalidates the pointer. Using the count keeps embedded NULs.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    // The text is null for an SQL NULL, which SQLite also stores when SetString is given a view
    // with a null data pointer.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1))) : std::string();
}

bool Preferences::SetInt(std::string_view key, std::int32_t value) {
    return Write(key, Kind::Int, &value);
}
bool Preferences::SetFloat(std::string_view key, float value) {
    return Write(key, Kind::Float, &value);
}
bool Preferences::SetString(std::string_view key, std::string_view value) {
    return Write(key, Kind::String, &value);
}

// Shared by the three setters. `value` must point to the type that `kind` names: int32_t, float or
// string_view, since the switch casts it unchecked. The upsert replaces the kind too, so a key may
// change type.
bool Preferences::Write(std::string_view key, Kind kind, const void* value) {
    std::lock_guard lock(mutex);
    if (!stmts) return false;
    sqlite3_stmt* stmt = stmts->upsert.s;
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(kind));
    switch (kind) {
        case Kind::Int:
            sqlite3_bind_int64(stmt, 3, *static_cast<const std::int32_t*>(value));
            break;
        case Kind::Float:
            sqlite3_bind_double(stmt, 3, *static_cast<const float*>(value));
            break;
        case Kind::String: {
            const auto& text = *static_cast<const std::string_view*>(value);
            sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return StepWrite(stmt, "write");
}

// Runs a bound statement while the caller holds the mutex. These statements return no rows, so
// SQLITE_DONE is the one success; anything else is logged and becomes false.
bool Preferences::StepWrite(sqlite3_stmt* stmt, std::string_view what) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return true;
    LogError(std::string(what) + " failed in " + (path.empty() ? std::string("memory store") : path) + ": " +
             sqlite3_errmsg(db));
    return false;
}

bool Preferences::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex);
    if (!stmts) return false;
    sqlite3_stmt* stmt = stmts->has.s;
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    // Any kind counts, so this can be true while a getter of another type still gives its default.
    return sqlite3_step(stmt) == SQLITE_ROW;
}

bool Preferences::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex);
    if (!stmts) return false;
    sqlite3_stmt* stmt = stmts->remove.s;
    ResetOnExit reset{stmt};
    BindKey(stmt, key);
    // Deleting a key that is not there also ends in SQLITE_DONE, so the result is true then as
    // well.
    return StepWrite(stmt, "delete");
}

bool Preferences::DeleteAll() {
    std::lock_guard lock(mutex);
    if (!stmts) return false;
    sqlite3_stmt* stmt = stmts->removeAll.s;
    ResetOnExit reset{stmt};
    return StepWrite(stmt, "delete all");
}

}  // namespace tumbla
