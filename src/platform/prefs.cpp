/*
 * Keeps typed settings in a map and, in the SQLite variant, writes each change through to a table
 * too. The constructor loads the table into the map, so the getters answer from memory and run no
 * SQL. A missing key or a value of another type yields the caller's default. When the database
 * cannot be opened or set up, its handle is cleared and the same calls carry on with the map
 * alone.
 */
#include "platform/prefs.h"

#include <limits>
#include <sqlite3.h>

#include "platform/log.h"

namespace engine {

namespace {
// These numbers are stored in the type column, so changing one would make existing rows load as
// another type.
enum ValueType : int { IntType = 0, FloatType = 1, TextType = 2 };
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<int64_t>(*v)) return def;
    int64_t i = std::get<int64_t>(*v);
    // Integers are held as 64 bits; one that does not fit, such as 3000000000, gives the default
    // instead of a truncated number.
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return def;
    return static_cast<int32_t>(i);
}

int64_t Prefs::getInt64(std::string_view key, int64_t def) const {
    const Value* v = find(key);
    return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : def;
}

float Prefs::getFloat(std::string_view key, float def) const {
    const Value* v = find(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    const Value* v = find(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(def);
}

Prefs& Prefs::current() {
    // Serves callers while no store is installed. It is one shared object, so values put there can
    // be read back, but they end with the process.
    static MemoryPrefs fallback;
    return current_ ? *current_ : fallback;
}

// The pointer leads into the map, so read it before the key is changed or deleted.
const Prefs::Value* MemoryPrefs::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void MemoryPrefs::put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

void MemoryPrefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

SqlitePrefs::SqlitePrefs(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        fail("open");
        return;
    }
    // Waits up to two seconds for another connection's lock before a statement fails as busy. It
    // is set before the first statements, since these may need the lock too.
    sqlite3_busy_timeout(db_, 2000);
    // With a WAL, FULL syncs the log at each commit. The value column has no declared type, so
    // SQLite stores numbers and text as they are bound, without converting them.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")) {
        fail("set up");
        return;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        fail("read");
        return;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        // The byte count is asked for after the text, so it measures the UTF-8 form, and it keeps
        // any zero bytes inside the key.
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case IntType: values_[key] = Value(int64_t{sqlite3_column_int64(st, 2)}); break;
            case FloatType: values_[key] = Value(static_cast<float>(sqlite3_column_double(st, 2))); break;
            case TextType: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                values_[key] = Value(std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 2))));
                break;
            }
            default: break;  // a type this build does not know: the key reads as missing
        }
    }
    sqlite3_finalize(st);
}

SqlitePrefs::~SqlitePrefs() {
    if (db_) sqlite3_close_v2(db_);
}

bool SqlitePrefs::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The message is read before the handle closes, since it belongs to it. SQLite can hand out a
// handle even when opening fails, so that case needs closing too. The null db_ left behind is what
// turns the other methods to memory only.
void SqlitePrefs::fail(const char* what) {
    Log::line(std::string("Preferences: cannot ") + what + " the store (" + (db_ ? sqlite3_errmsg(db_) : "no memory") +
              "); values are kept in memory only");
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePrefs::put(std::string_view key, Value value) {
    if (db_) {
        sqlite3_stmt* st = nullptr;
        // Replacing relies on key being the primary key: a second put removes the old row. Outside
        // a transaction the statement commits by itself.
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &st,
                               nullptr) == SQLITE_OK) {
            // The view need not end in a zero byte, so its length is passed.
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (auto* i = std::get_if<int64_t>(&value)) {
                sqlite3_bind_int(st, 2, IntType);
                sqlite3_bind_int64(st, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(st, 2, FloatType);
                sqlite3_bind_double(st, 3, *f);
            } else {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_int(st, 2, TextType);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                Log::line(std::string("Preferences: cannot store ") + std::string(key) + ": " + sqlite3_errmsg(db_));
        }
        sqlite3_finalize(st);
    }
    // Runs last because it moves the value that the binds read. It also runs when storing failed,
    // so this session still sees the new value.
    MemoryPrefs::put(key, std::move(value));
}

void SqlitePrefs::deleteKey(std::string_view key) {
    if (db_) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
    }
    MemoryPrefs::deleteKey(key);
}

// A passive checkpoint does not wait for readers or writers; frames it cannot copy yet stay in the
// WAL.
void SqlitePrefs::flush() {
    // Every write is already committed; folding the WAL back keeps the main file current for backups.
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace engine
