#include "platform/storage/Prefs.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/core/Engine.h"
#include "platform/storage/Log.h"

#ifdef __EMSCRIPTEN__
#include "platform/storage/WebStorage.h"
#endif

namespace engine {

namespace {
enum ValueType : int { IntType = 0, FloatType = 1, TextType = 2 };
}

int32_t Prefs::getInt(std::string_view key, int32_t def) const {
    const Value* v = find(key);
    if (!v || !std::holds_alternative<int64_t>(*v)) return def;
    int64_t i = std::get<int64_t>(*v);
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

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool isSpecial(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The store and every file SQLite keeps beside it; a rollback journal is left only by an older build or a
// crash in rollback mode, but SQLite opens it all the same.
const char* const Companions[] = {"", "-wal", "-shm", "-journal"};

// Codes that say the file itself is not a usable store. Anything else (a full disk, a file-size limit, a
// folder that takes no new file) says nothing about the values in it.
bool isDamage(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT;
}

// An SQLite file name as a URI, for the parameters that only a URI can carry.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += char(c);
        }
    }
    return uri;
}

// Moves the store and its side files to "<path>.damaged-<n>" (plus "-wal", "-shm", "-journal"), so that the
// kept copy still opens as a whole. Returns the new name of the store, or "" when nothing could be moved.
std::string keepAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string base = path + ".damaged-" + std::to_string(n);
        bool taken = false;
        for (const char* c : Companions) taken = taken || present(base + c);
        if (taken) continue;
        bool movedAll = true;
        for (const char* c : Companions)
            if (present(path + c) && ::rename((path + c).c_str(), (base + c).c_str()) != 0) movedAll = false;
        return movedAll ? base : std::string();
    }
    return {};
}

// Moves one file to "<path>.damaged-<n>"; its new name, or "".
std::string keepAsideAlone(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string to = path + ".damaged-" + std::to_string(n);
        if (present(to)) continue;
        return ::rename(path.c_str(), to.c_str()) == 0 ? to : std::string();
    }
    return {};
}

}  // namespace

SqlitePrefs::SqlitePrefs(const std::string& path, int busyMillis) : path_(path), busyMillis_(busyMillis) {
    bool existed = false;
    for (const char* c : Companions) existed = existed || present(path + c);
    std::string why;
    bool damaged = false;
    // Checked before SQLite opens anything: a FIFO at one of these names would block the open for good. The
    // shared-memory file is rebuilt by SQLite and a journal that is not a file holds nothing, so either alone
    // goes aside and the store stays; anything else odd takes the whole store aside, WAL included.
    for (const char* c : {"-shm", "-journal"}) {
        const std::string side = path + c;
        if (!isSpecial(side)) continue;
        if (const std::string aside = keepAsideAlone(side); !aside.empty())
            Log::warning("Preferences: " + side + " was not a regular file; kept as " + aside +
                         ", the store itself is untouched");
    }
    for (const char* c : Companions)
        if (isSpecial(path + c)) why = path + c + " is not a regular file", damaged = true;
    if (why.empty()) why = open(path, true);
    if (why.empty()) return;
    damaged = damaged || isDamage(openError_);
    // A store held by another program, or a machine out of memory, is not a damaged store.
    const int code = openError_ & 0xff;
    const bool busy = code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM;
    const bool noRoom = code == SQLITE_FULL || code == SQLITE_IOERR;
    if (busy || (!existed && !noRoom)) {
        Log::warning("Preferences: cannot open the store " + path + " (" + why + "); values are kept in memory only");
        return;
    }
    if (!damaged) {
        // An intact store that cannot be written now (a nearly full disk has no room for its WAL): it stays
        // where it is, its values are read, and every later commit tries to open it for writing again.
        const std::string unread = readOnly(path);
        reopen_ = true;
        Log::warning("Preferences: cannot write the store " + path + " (" + why + ")" +
                     (unread.empty() ? "; its values are read" : "; its values cannot be read either (" + unread + ")") +
                     " and will be stored once it can be written");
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
    if (std::string again = open(path, true); !again.empty())
        Log::warning("Preferences: cannot open a fresh store " + path + " (" + again + "); values are kept in memory only");
}

std::string SqlitePrefs::readOnly(const std::string& path) {
    values_.clear();
    // Immutable: no lock, WAL or shared-memory file is made, so it reads on a disk with no room left.
    const std::string uri = fileUri(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string why = error();
        close();
        return why;
    }
    std::string why = readValues();
    close();
    return why;
}

std::string SqlitePrefs::unusablePath(const std::string& path) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return {};
    // SQLite works with the whole path, links resolved, and needs room for the longest of its side files' names.
    char* real = ::realpath(folderOf(path).c_str(), nullptr);
    std::string full = real ? std::string(real) + "/" + path.substr(path.find_last_of('/') + 1) : path;
    std::free(real);
    constexpr size_t kLongestSuffix = 8;  // "-journal"
    if (full.size() + kLongestSuffix <= static_cast<size_t>(vfs->mxPathname)) return {};
    return "the path " + full + " is " + std::to_string(full.size()) + " characters long; the preference store takes at most " +
           std::to_string(vfs->mxPathname - int(kLongestSuffix));
}

std::string SqlitePrefs::open(const std::string& path, bool read) {
    if (read) values_.clear();
    openError_ = SQLITE_OK;
    // A store made now holds nothing a crash could lose until its first commit, which (synchronous=FULL by
    // then) syncs the WAL and, as it folds it back, the file: making it needs none of the syncs that would
    // otherwise hold up a first start by tens of milliseconds.
    bool making = true;
    for (const char* c : Companions) making = making && !present(path + c);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = error();
        close();
        return why;
    }
    sqlite3_busy_timeout(db_, busyMillis_);
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    if ((!making || exec("PRAGMA synchronous=OFF")) && exec("PRAGMA journal_mode=WAL") &&
        (making || exec("PRAGMA synchronous=FULL")) && exec("PRAGMA journal_size_limit=65536") &&
        sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        verdict = t ? t : "";
    }
    sqlite3_finalize(check);
    if (verdict != "ok") {
        const std::string why = verdict.empty() ? error() : "integrity check: " + verdict;
        if (!verdict.empty()) openError_ = SQLITE_CORRUPT;
        close();
        return why;
    }
    if (!exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") ||
        (making && !exec("PRAGMA synchronous=FULL"))) {
        const std::string why = error();
        close();
        return why;
    }
    if (!read) return {};
    if (std::string why = readValues(); !why.empty()) {
        close();
        return why;
    }
    return {};
}

std::string SqlitePrefs::readValues() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) return error();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!k) continue;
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
    if (rc != SQLITE_DONE) {
        const std::string why = error();
        values_.clear();
        return why;
    }
    return {};
}

SqlitePrefs::~SqlitePrefs() {
    commit();
    close();
}

void SqlitePrefs::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqlitePrefs::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string SqlitePrefs::error() {
    openError_ = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
    return db_ ? sqlite3_errmsg(db_) : "no memory";
}

void SqlitePrefs::put(std::string_view key, Value value) {
    if (db_ || reopen_) {
        pending_[std::string(key)] = value;
        changedSinceFailure_ = true;
    }
    MemoryPrefs::put(key, std::move(value));
}

void SqlitePrefs::deleteKey(std::string_view key) {
    if (db_ || reopen_) {
        pending_[std::string(key)] = std::nullopt;
        changedSinceFailure_ = true;
    }
    MemoryPrefs::deleteKey(key);
}

bool SqlitePrefs::commit() {
    if ((!db_ && !reopen_) || pending_.empty()) return true;
    // After a failure (a full disk, typically) every frame would try again in vain: wait for a new value.
    if (failing_ && !changedSinceFailure_) return false;
    changedSinceFailure_ = false;
    if (!db_) {
        // The values in memory are newer than the file's: the store is opened without reading it again.
        if (const std::string why = open(path_, false); !why.empty()) return failed(why);
        reopen_ = false;
        Log::line("Preferences: the store " + path_ + " can be written again");
    }
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool ok = exec("BEGIN IMMEDIATE") &&
              sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                 &upsert, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) == SQLITE_OK;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* st = it->second ? upsert : remove;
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
        if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        return failed(why);
    }
    if (failing_) Log::line("Preferences: stored again");
    failing_ = false;
    pending_.clear();
    // Fold the WAL into the store and empty it, so it never grows past one frame's changes.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
#ifdef __EMSCRIPTEN__
    WebStorage::persist();
#endif
    return true;
}

bool SqlitePrefs::failed(const std::string& why) {
    if (!failing_) {
        Log::warning("Preferences: cannot store " + std::to_string(pending_.size()) + " values (" + why +
                     "); they are kept in memory and stored with the next change");
        if (onWriteFailure) onWriteFailure();
    }
    failing_ = true;
    return false;
}

void SqlitePrefs::flush() {
    changedSinceFailure_ = true;  // an explicit flush tries again even after a failure
    commit();
}

}  // namespace engine
