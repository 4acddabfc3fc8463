#pragma once
// The preference store: typed values by key. A key written with one type reads as the caller's default
// when asked for with another type, the way a phone's preference store behaves.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class Prefs {
public:
    using Value = std::variant<int64_t, float, std::string>;

    virtual ~Prefs() = default;

    int32_t getInt(std::string_view key, int32_t def) const;
    int64_t getInt64(std::string_view key, int64_t def) const;
    float getFloat(std::string_view key, float def) const;
    std::string getString(std::string_view key, std::string_view def) const;

    void setInt(std::string_view key, int32_t value) { put(key, Value(int64_t{value})); }
    void setInt64(std::string_view key, int64_t value) { put(key, Value(value)); }
    void setFloat(std::string_view key, float value) { put(key, Value(value)); }
    void setString(std::string_view key, std::string_view value) { put(key, Value(std::string(value))); }

    bool hasKey(std::string_view key) const { return find(key) != nullptr; }
    virtual void deleteKey(std::string_view key) = 0;
    virtual void flush() = 0;

    // The store the game uses: the current engine's (Engine::prefs()).
    static Prefs& current();

protected:
    virtual const Value* find(std::string_view key) const = 0;
    virtual void put(std::string_view key, Value value) = 0;
};

class MemoryPrefs : public Prefs {
public:
    using Values = std::map<std::string, Value, std::less<>>;
    // Every value held, by key.
    const Values& values() const { return values_; }
    void deleteKey(std::string_view key) override;
    void flush() override {}

protected:
    const Value* find(std::string_view key) const override;
    void put(std::string_view key, Value value) override;

    Values values_;
};

// Values live in one table of an SQLite file (WAL, synchronous=FULL). Writes gather in memory and go to disk
// together in one transaction when commit() runs (the frame loop calls it once per frame), after which the WAL
// is folded back and emptied, so the store needs little more disk space than its own file. Reads come from the
// copy in memory. A commit that fails (a full disk) keeps its values in memory and is tried again with the next
// change or flush. A store file that is damaged (it fails its integrity check, or one of its files is not a
// regular file) is kept aside and a fresh store started. An intact store that cannot be written (no room for
// its WAL on a nearly full disk) stays as it is: its values are read and each commit tries to open it again.
// When there is no store at all and none can be made, values are kept in memory only. Each is said in the log.
class SqlitePrefs : public MemoryPrefs {
public:
    // `busyMillis`: how long an open waits for a store another program holds before it gives up.
    explicit SqlitePrefs(const std::string& path, int busyMillis = 2000);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    bool isPersistent() const { return db_ != nullptr; }
    void deleteKey(std::string_view key) override;
    // Writes the values changed since the last commit in one transaction; true when nothing is left unwritten.
    bool commit();
    void flush() override;
    size_t uncommitted() const { return pending_.size(); }
    // Where the damaged store was kept aside at opening, or "".
    const std::string& keptAside() const { return keptAside_; }
    // Called each time commits start failing, with values left unwritten (the game tells the player).
    std::function<void()> onWriteFailure;

    // Why a store at `path` cannot be opened at all (its whole path is longer than SQLite takes), or "".
    static std::string unusablePath(const std::string& path);

protected:
    void put(std::string_view key, Value value) override;

private:
    // Why the file at path cannot serve as the store, or "" once it is open and read.
    // With `read`, the values in memory are replaced by the file's.
    std::string open(const std::string& path, bool read);
    // Reads the values of an intact store that cannot be opened for writing; why not, or "".
    std::string readOnly(const std::string& path);
    std::string readValues();  // from db_ into values_; why not, or ""
    bool failed(const std::string& why);  // a commit failed: said once per run of failures
    bool exec(const char* sql);
    std::string error();  // the connection's last error message; its code is kept in openError_
    void close();

    sqlite3* db_ = nullptr;
    std::string path_;
    int busyMillis_;
    std::string keptAside_;
    // Changed keys not yet on disk; an empty value is a deletion.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    int openError_ = 0;             // SQLite's code for why the last open failed
    bool failing_ = false;          // the last commit failed
    bool changedSinceFailure_ = false;
    bool reopen_ = false;           // kept and read, but not open for writing: commits open it first
};

}  // namespace engine
