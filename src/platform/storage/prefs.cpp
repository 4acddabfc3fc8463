/*
 * Holds typed values in a map and, for the SQLite store, mirrors them in one table on disk. Reads
 * look only at the map. A change goes to the map and, while a connection is open, to pending_,
 * which commit() writes in one transaction and clears only after COMMIT succeeds. The constructor
 * checks the file and loads its rows first; a file that fails is moved aside and replaced, unless
 * it was merely busy or memory ran out.
 */
#include "platform/storage/prefs.h"

#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/core/Engine.h"
#include "platform/storage/log.h"

#ifdef __EMSCRIPTEN__
#include "platform/storage/WebStorage.h"
#endif

namespace engine {

namespace {
// These numbers are written to the type column of each row, so changing one would make existing
// stores read back wrongly.
enum ValueType : int { IntType = 0, FloatType = 1, TextType = 2 };
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<int64_t>(*v)) return def;
    int64_t i = std::get<int64_t>(*v);
    // A value stored through setInt64 may not fit: 3000000000 is above 2147483647, so the default
    // comes back instead of a truncated number.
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

Prefs& Prefs::current() { return Engine::active().prefs(); }

const Prefs::Value* MemoryPrefs::find(std::string_view key) const {
    auto it = values_.find(key);
    // Map nodes do not move on insertion, so the pointer holds until this key is erased or the map
    // is cleared.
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

namespace {

bool isSpecial(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link counts as special even when it points at
    // a regular file.
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The empty suffix is the store file itself, so one loop covers the whole set.
const char* const Companions[] = {"", "-wal", "-shm"};

// Moves the store and its WAL and shared-memory files to "<path>.damaged-<n>" (plus "-wal", "-shm"), so that
// the kept copy still opens as a whole. Returns the new name of the store, or "" when nothing could be moved.
std::string keepAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string base = path + ".damaged-" + std::to_string(n);
        bool taken = false;
        // A number is free only when none of its names exists, since rename would replace a file
        // already there.
        for (const char* c : Companions) taken = taken || present(base + c);
        if (taken) continue;
        bool movedAll = true;
        for (const char* c : Companions)
            if (present(path + c) && ::rename((path + c).c_str(), (base + c).c_str()) != 0) movedAll = false;
        return movedAll ? base : std::string();
    }
    return {};
}

}  // namespace

SqlitePrefs::SqlitePrefs(const std::string& path) : path_(path) {
    bool existed = false;
    // Looked at before open(), which creates a missing file and would make every store seem to
    // have existed.
    for (const char* c : Companions) existed = existed || present(path + c);
    std::string why;
    for (const char* c : Companions)
        if (isSpecial(path + c)) why = path + c + " is not a regular file";
    // For a special file open() is skipped and openError_ stays 0, so the store counts as damaged
    // and not as busy.
    if (why.empty()) why = open(path);
    if (why.empty()) return;
    // A store held by another program, or a machine out of memory, is not a damaged store.
    const bool busy = openError_ == SQLITE_BUSY || openError_ == SQLITE_LOCKED || openError_ == SQLITE_NOMEM;
    if (!existed || busy) {
        Log::warning("Preferences: cannot open the store " + path + " (" + why + "); values are kept in memory only");
        return;
    }
    // A store that exists but cannot be used would otherwise keep every later value in memory only, run after
    // run: it goes aside (nothing is deleted) and a fresh one takes its place.
    keptAside_ = keepAside(path);
    if (keptAside_.empty()) {
        Log::warning("Preferences: the store " + path + " is damaged (" + why +
                  ") and could not be moved aside; values are kept in memory only");
        return;
    }
    Log::warning("Preferences: the store " + path + " was damaged (" + why + "); kept as " + keptAside_ +
              ", starting a fresh store");
    if (std::string again = open(path); !again.empty())
        Log::warning("Preferences: cannot open a fresh store " + path + " (" + again + "); values are kept in memory only");
}

std::string SqlitePrefs::open(const std::string& path) {
    values_.clear();
    openError_ = SQLITE_OK;
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = error();
        // SQLite usually hands back a connection even when opening fails, so it has to be closed,
        // but only after error() has read its message.
        close();
        return why;
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    // The chain stops at the first failure and leaves verdict empty, which selects the
    // connection's error below. A check that ran leaves "ok" or its first finding.
    if (exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
        exec("PRAGMA journal_size_limit=65536") &&
        sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        verdict = t ? t : "";
    }
    sqlite3_finalize(check);
    if (verdict != "ok") {
        // A failed check does not go through error(), so openError_ stays SQLITE_OK and the
        // constructor treats the store as damaged.
        const std::string why = verdict.empty() ? error() : "integrity check: " + verdict;
        close();
        return why;
    }
    // The value column has no declared type, so SQLite keeps integers, reals and text as they were
    // bound; the type column says which one to rebuild.
    if (!exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")) {
        const std::string why = error();
        close();
        return why;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        const std::string why = error();
        close();
        return why;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
        // The length is asked for after sqlite3_column_text, which may convert the value first.
        std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case IntType: values_[key] = Value(int64_t{sqlite3_column_int64(st, 2)}); break;
            // A double holds every finite float exactly, so narrowing gives back the value that
            // was stored.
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
    // Anything but SQLITE_DONE means the read stopped partway; the rows read so far are dropped so
    // that part of a store is not taken for all of it.
    if (rc != SQLITE_DONE) {
        const std::string why = error();
        close();
        values_.clear();
        return why;
    }
    return {};
}

SqlitePrefs::~SqlitePrefs() {
    // Has to come before close(), which sets db_ to null and would leave commit() nothing to write
    // to.
    commit();
    close();
}

void SqlitePrefs::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePrefs::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Call it before close() and before any further statement, which would replace the code and
// message. A null db_ means SQLite could not allocate the connection.
std::string SqlitePrefs::error() {
    openError_ = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
    return db_ ? sqlite3_errmsg(db_) : "no memory";
}

void SqlitePrefs::put(std::string_view key, Value value) {
    if (db_) {
        // Copies the value, which is moved from below. There is one entry per key, so three writes
        // between commits become one row with the last value.
        pending_[std::string(key)] = value;
        changedSinceFailure_ = true;
    }
    MemoryPrefs::put(key, std::move(value));
}

void SqlitePrefs::deleteKey(std::string_view key) {
    if (db_) {
        // Replaces a value queued for the same key, so a set followed by a delete ends as a
        // DELETE. Deleting a key the table lacks still succeeds.
        pending_[std::string(key)] = std::nullopt;
        changedSinceFailure_ = true;
    }
    MemoryPrefs::deleteKey(key);
}

bool SqlitePrefs::commit() {
    if (!db_ || pending_.empty()) return true;
    // After a failure (a full disk, typically) every frame would try again in vain: wait for a new value.
    if (failing_ && !changedSinceFailure_) return false;
    // Cleared before the attempt, so after a failure only a later put(), deleteKey() or flush()
    // lets commit() try again.
    changedSinceFailure_ = false;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, so a store locked elsewhere fails here and not
    // halfway through the rows.
    bool ok = exec("BEGIN IMMEDIATE") &&
              sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                 &upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* st = it->second ? upsert : remove;
        // A statement that has run must be reset before it can be bound again. Old bindings need
        // no clearing, as each parameter is bound anew for every key.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (it->second) {
            const Value& value = *it->second;
            if (auto* i = std::get_if<int64_t>(&value)) {
                sqlite3_bind_int(st, 2, IntType);
                sqlite3_bind_int64(st, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(st, 2, FloatType);
                sqlite3_bind_double(st, 3, *f);
            } else {
                const auto& text = std::get<std::string>(value);
                sqlite3_bind_int(st, 2, TextType);
                sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    ok = ok && exec("COMMIT");
    if (!ok) {
        const std::string why = error();
        // A failed BEGIN opened no transaction, and some errors, such as a full disk, may already
        // have rolled it back; autocommit is then on and ROLLBACK would itself fail.
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        if (!failing_)
            Log::warning("Preferences: cannot store " + std::to_string(pending_.size()) + " values (" + why +
                      "); they are kept in memory and stored with the next change");
        failing_ = true;
        return false;
    }
    if (failing_) Log::line("Preferences: stored again");
    failing_ = false;
    // Reached only after COMMIT; on failure the queue stays whole for the next attempt.
    pending_.clear();
    // Fold the WAL into the store and empty it, so it never grows past one frame's changes.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
#ifdef __EMSCRIPTEN__
    // Asked for after the checkpoint, so the folder is copied once the WAL has been dealt with.
    WebStorage::persist();
#endif
    return true;
}

void SqlitePrefs::flush() {
    changedSinceFailure_ = true;  // an explicit flush tries again even after a failure
    commit();
}

}  // namespace engine
