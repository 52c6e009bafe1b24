/*
 * Opens an SQLite file, brings its schema up to date and runs SQL on it for callers that want
 * plain values back. Open makes the connection and lets Migrate create or extend the tables before
 * anyone gets the object. After that, work goes through Run, which takes the lock, fetches a
 * compiled statement from a cache keyed by the SQL text, binds the values, steps to the end and
 * copies the rows out. Results therefore hold no pointers into SQLite and stay valid after the
 * lock is released.
 */
#include "devserver/core/DevDatabase.h"

#include <sqlite3.h>

#include "engine/base/EngineLog.h"

namespace tumbla {

namespace {

// Version 2 of the schema. Amounts are decimal text as the game reads them;
// times are Unix seconds unless the column name ends in "_at" (UTC text).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS devices (
    af_id TEXT NOT NULL,
    idfa TEXT NOT NULL,
    user_id TEXT NOT NULL DEFAULT '',
    version TEXT NOT NULL DEFAULT '',
    bundle_id TEXT NOT NULL DEFAULT '',
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    login_count INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (af_id, idfa)
);
CREATE TABLE IF NOT EXISTS logins (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    af_id TEXT NOT NULL, idfa TEXT NOT NULL, user_id TEXT NOT NULL, version TEXT NOT NULL,
    bundle_id TEXT NOT NULL, client_time TEXT NOT NULL, address TEXT NOT NULL, at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS verify_codes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone TEXT NOT NULL,
    country_code TEXT NOT NULL,
    code TEXT NOT NULL,
    sent_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0,
    wrong_attempts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS verify_codes_phone ON verify_codes (phone, country_code);
CREATE TABLE IF NOT EXISTS cash_types (
    num INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    in_amount TEXT NOT NULL,
    payment_type INTEGER NOT NULL,
    out_amount TEXT NOT NULL,
    currency TEXT NOT NULL,
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS cash_applies (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    af_id TEXT NOT NULL, idfa TEXT NOT NULL, user_id TEXT NOT NULL,
    cash_type INTEGER NOT NULL,
    payment_phone TEXT NOT NULL, payment_email TEXT NOT NULL, country_code TEXT NOT NULL,
    in_amount TEXT NOT NULL, out_amount TEXT NOT NULL, currency TEXT NOT NULL,
    payment_type INTEGER NOT NULL,
    payment_info TEXT NOT NULL DEFAULT '',
    status INTEGER NOT NULL,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS cash_applies_af_id ON cash_applies (af_id);
CREATE INDEX IF NOT EXISTS cash_applies_idfa ON cash_applies (idfa);
CREATE TABLE IF NOT EXISTS ad_worths (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    af_id TEXT NOT NULL, bundle_id TEXT NOT NULL, network_id TEXT NOT NULL, ad_source TEXT NOT NULL,
    type TEXT NOT NULL, revenue TEXT NOT NULL, worth TEXT NOT NULL, at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS offerwall_worths (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    af_id TEXT NOT NULL, bundle_id TEXT NOT NULL, task_id TEXT NOT NULL, tokens TEXT NOT NULL,
    source TEXT NOT NULL, worth TEXT NOT NULL, at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS purchase_worths (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    af_id TEXT NOT NULL, bundle_id TEXT NOT NULL, purchase_id TEXT NOT NULL, purchase_name TEXT NOT NULL,
    type TEXT NOT NULL, revenue TEXT NOT NULL, at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ab_test_tags (
    af_id TEXT NOT NULL, test_no TEXT NOT NULL,
    bundle_id TEXT NOT NULL, test_name TEXT NOT NULL, test_group TEXT NOT NULL, test_group_name TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (af_id, test_no)
);
CREATE TABLE IF NOT EXISTS feedback (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    origin TEXT NOT NULL, af_id TEXT NOT NULL, user_id TEXT NOT NULL,
    rate TEXT NOT NULL, content TEXT NOT NULL, src_type TEXT NOT NULL, at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS remote_users (
    user_id INTEGER PRIMARY KEY,
    authorization TEXT NOT NULL UNIQUE,
    business_id TEXT NOT NULL DEFAULT '',
    push_id TEXT NOT NULL DEFAULT '',
    progress TEXT NOT NULL DEFAULT '',
    chips INTEGER NOT NULL DEFAULT 0,
    coins INTEGER NOT NULL DEFAULT 0,
    cards INTEGER NOT NULL DEFAULT 0,
    energy INTEGER NOT NULL DEFAULT 0,
    ad_times INTEGER,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS remote_users_business ON remote_users (business_id);
INSERT OR IGNORE INTO remote_users (user_id, authorization, created_at) VALUES (0, '', 0);
)sql";

// The three built-in rules the game also carries; operators may edit the
// table afterwards, it is only filled when empty.
constexpr const char* kSeedCashTypes = R"sql(
INSERT INTO cash_types (num, name, in_amount, payment_type, out_amount, currency, sort_order)
SELECT * FROM (
    SELECT 3, 'cash_in_3', '50.0000', 1, '50.0000', 'USD', 0
    UNION ALL SELECT 2, 'cash_in_2', '10000.0000', 1, '100.0000', 'USD', 1
    UNION ALL SELECT 1, 'cash_in_1', '1000000.0000', 1, '2.0000', 'USD', 2)
WHERE NOT EXISTS (SELECT 1 FROM cash_types);
)sql";

}  // namespace

// A real is cut toward zero, so 2.9 gives 2. Text is not parsed: a column holding '12' gives 0, so
// decimal amounts have to be read with Text. A column past the end also gives 0.
std::int64_t DbRow::Int(std::size_t column) const {
    if (column >= values.size()) return 0;
    if (const auto* i = std::get_if<std::int64_t>(&values[column])) return *i;
    if (const auto* d = std::get_if<double>(&values[column])) return static_cast<std::int64_t>(*d);
    return 0;
}

double DbRow::Real(std::size_t column) const {
    if (column >= values.size()) return 0;
    if (const auto* d = std::get_if<double>(&values[column])) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&values[column])) return static_cast<double>(*i);
    return 0;
}

// Integers are written out in decimal, but a real gives an empty string, not its digits.
std::string DbRow::Text(std::size_t column) const {
    if (column >= values.size()) return {};
    if (const auto* s = std::get_if<std::string>(&values[column])) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&values[column])) return std::to_string(*i);
    return {};
}

std::unique_ptr<DevDatabase> DevDatabase::Open(const std::string& path, std::string* error) {
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and the message is read from
        // it; a null handle means it could not be allocated.
        if (error) *error = std::string("cannot open database: ") + (handle ? sqlite3_errmsg(handle) : "out of memory");
        // The handle needs closing after a failed open too. Closing null does nothing.
        sqlite3_close(handle);
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it. From here on the object owns the
    // handle, and a failed Migrate closes it through the destructor.
    std::unique_ptr<DevDatabase> db(new DevDatabase(handle));
    if (!db->Migrate(error)) return nullptr;
    return db;
}

// Waits up to 5000 ms when another connection holds a lock on the file, instead of failing at once
// with SQLITE_BUSY.
DevDatabase::DevDatabase(sqlite3* handle) : db(handle) { sqlite3_busy_timeout(db, 5000); }

DevDatabase::~DevDatabase() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Runs on each Open, so its steps must bear repeating: tables are created only if absent, the seed
// only fills an empty table, and columns are added only when a lookup does not find them.
bool DevDatabase::Migrate(std::string* error) {
    char* message = nullptr;
    // WAL keeps readers and the one writer out of each other's way; NORMAL
    // sync is durable across process crashes, which is all a stand-in needs.
    const std::string script = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN;") + kSchema +
                               kSeedCashTypes + "COMMIT;";
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error) *error = std::string("cannot create schema: ") + (message ? message : "?");
        // The message was allocated by SQLite and must be released by its own function, after it
        // has been copied into error.
        sqlite3_free(message);
        return false;
    }
    // Version 1 files lack the wrong-guess counter of the codes.
    auto column = Run("SELECT 1 FROM pragma_table_info('verify_codes') WHERE name = 'wrong_attempts'");
    // No row means the column is absent. A file just created has it from the schema and skips the
    // ALTER. SQLite accepts a NOT NULL column on an existing table only with a non-null default,
    // which the old rows then show.
    if (column.ok && column.rows.empty() &&
        !Run("ALTER TABLE verify_codes ADD COLUMN wrong_attempts INTEGER NOT NULL DEFAULT 0").ok) {
        if (error) *error = "cannot upgrade the schema";
        return false;
    }
    // The game's rating form adds what the client is (its "clientInfo").
    auto clientInfo = Run("SELECT 1 FROM pragma_table_info('feedback') WHERE name = 'client_info'");
    // The schema text creates feedback without this column, so new files pass through this ALTER
    // as well.
    if (clientInfo.ok && clientInfo.rows.empty() &&
        !Run("ALTER TABLE feedback ADD COLUMN client_info TEXT NOT NULL DEFAULT ''").ok) {
        if (error) *error = "cannot upgrade the schema";
        return false;
    }
    // Written after both upgrades. The steps above decide by looking for columns and do not read
    // this number.
    Run("PRAGMA user_version = 2");
    return true;
}

// The cache owns the statement until the destructor, so callers must not finalize it. The map has
// no lock of its own: call this with the connection lock held, as Run does. Unlike in Open, error
// must not be null.
sqlite3_stmt* DevDatabase::Prepared(std::string_view sql, std::string* error) {
    std::string key(sql);
    auto it = statements.find(key);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // The tail pointer is not asked for, so only the first statement in the text is compiled; 'A;
    // B' would run A alone.
    if (sqlite3_prepare_v2(db, key.c_str(), static_cast<int>(key.size()), &stmt, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // Entries are not evicted. Values passed as parameters share one entry, while SQL with values
    // written into it would add one for each variant.
    statements.emplace(std::move(key), stmt);
    return stmt;
}

DbResult DevDatabase::Run(std::string_view sql, std::initializer_list<DbValue> params) {
    return Run(sql, std::vector<DbValue>(params));
}

DbResult DevDatabase::Run(std::string_view sql, const std::vector<DbValue>& params) {
    // The lock is recursive, so a caller already holding Lock() can call Run on the same thread.
    // It is held to the end, which also ties the change count and row id to this connection's
    // current statement.
    auto lock = Lock();
    DbResult result;
    sqlite3_stmt* stmt = Prepared(sql, &result.error);
    if (stmt == nullptr) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] SQL prepare failed: " + result.error);
        return result;
    }
    // A cached statement may still be mid-run or hold old values. Binding needs a reset statement,
    // and a reset alone keeps the bindings; once cleared, a parameter the caller leaves out is
    // NULL instead of a value from the previous call.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int index = 1;
    for (const auto& p : params) {
        int rc = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&p)) {
            rc = sqlite3_bind_int64(stmt, index, *i);
        } else if (const auto* d = std::get_if<double>(&p)) {
            rc = sqlite3_bind_double(stmt, index, *d);
        } else if (const auto* s = std::get_if<std::string>(&p)) {
            // SQLITE_TRANSIENT makes SQLite copy the text, since the binding stays in the cached
            // statement after params is gone. The explicit length keeps embedded zero bytes.
            rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, index);
        }
        // Passing more values than the SQL has placeholders ends here, before anything has run.
        if (rc != SQLITE_OK) {
            result.error = sqlite3_errmsg(db);
            EngineLog::Write(LogSeverity::Error, "[DevServer] SQL bind failed: " + result.error);
            return result;
        }
        ++index;
    }
    // A query yields one SQLITE_ROW per row, all gathered in memory; an INSERT without RETURNING
    // goes straight to SQLITE_DONE.
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // The message is copied before the reset, as later SQLite calls may replace it. Rows
            // read so far stay in the result, so callers must check ok and not just rows.
            result.error = sqlite3_errmsg(db);
            sqlite3_reset(stmt);
            EngineLog::Write(LogSeverity::Error, "[DevServer] SQL step failed: " + result.error);
            return result;
        }
        DbRow row;
        const int columns = sqlite3_column_count(stmt);
        row.values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // The type is asked before any value is read, because reading a column as another type
            // can convert it. Columns count from 0, while parameters count from 1.
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c))); break;
                case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: row.values.emplace_back(nullptr); break;
                // Text and blobs both become strings. The pointer is fetched before the byte
                // count, so the count matches the converted text.
                default: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    const int bytes = sqlite3_column_bytes(stmt, c);
                    row.values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(bytes)));
                }
            }
        }
        result.rows.push_back(std::move(row));
    }
    result.ok = true;
    // Only INSERT, UPDATE and DELETE set the change count; after a SELECT it still shows an
    // earlier statement's. The row id likewise stays from the last successful insert, so after an
    // INSERT OR IGNORE that skipped its row, changes is 0 and lastInsertId is an older one.
    result.changes = sqlite3_changes(db);
    result.lastInsertId = sqlite3_last_insert_rowid(db);
    // Ends the statement's read of the database now; left until the next use, it could hold back
    // WAL checkpoints.
    sqlite3_reset(stmt);
    return result;
}

}  // namespace tumbla
