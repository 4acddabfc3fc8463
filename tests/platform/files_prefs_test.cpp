#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "platform/storage/Files.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"

#include <sqlite3.h>

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Owns a fresh folder for as long as it lives. Declare it before any store that uses it, so that
// the store closes before its folder is removed.
struct TempDir {
    TempDir() {
        // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/plumtangle-files-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string path;
};

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Files, FoldersReadsAndDeletes) {
    TempDir dir;
    const std::string deep = dir.path + "/a/b/c";
    EXPECT_TRUE(Files::createFolder(deep));
    // Creating a folder that is already there counts as success, so callers need no check
    // beforehand.
    EXPECT_TRUE(Files::createFolder(deep));
    EXPECT_TRUE(Files::exists(deep));
    const std::string file = deep + "/f.bin";
    std::string error;
    EXPECT_FALSE(Files::readAll(file, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    ASSERT_TRUE(Files::writeAtomic(file, bytes("hello")));
    EXPECT_EQ(Files::readAll(file), bytes("hello"));
    // The last argument is a size limit: five bytes of "hello" against a limit of 4 fail instead
    // of coming back cut short.
    EXPECT_FALSE(Files::readAll(file, &error, 4));
    EXPECT_NE(error.find("too large"), std::string::npos);
    EXPECT_FALSE(Files::readAll(deep, &error));
    EXPECT_TRUE(Files::deleteFile(file));
    // Deleting a file that is already gone also succeeds, since the wanted state holds.
    EXPECT_TRUE(Files::deleteFile(file));
    EXPECT_FALSE(Files::exists(file));
    // An atomic write does not create missing parent folders; createFolder has to come first.
    EXPECT_FALSE(Files::writeAtomic(dir.path + "/missing/f.bin", bytes("x"), &error));

    // Trailing slashes are dropped, however many, so paths can be joined with a single one.
    Files::setDataFolder(dir.path + "///");
    EXPECT_EQ(Files::dataFolder(), dir.path);
}

TEST(Files, AFailureAtAnyWriteStepKeepsTheOldFile) {
    TempDir dir;
    const std::string file = dir.path + "/f.bin";
    ASSERT_TRUE(Files::writeAtomic(file, bytes("old")));
    using S = Files::WriteStep;
    for (S failing : {S::Open, S::Write, S::Fsync, S::Close, S::Rename, S::DirSync}) {
        SCOPED_TRACE(Files::stepName(failing));
        // The hook is asked at each step, and false makes that step fail. With S::Rename, for
        // example, Open to Close go through and the write stops just before the new content would
        // take the old file's place.
        Files::faultHook = [failing](S s) { return s != failing; };
        std::string error;
        EXPECT_FALSE(Files::writeAtomic(file, bytes("new content"), &error));
        // The hook is shared by all writes, so it has to be cleared before the write that resets
        // the file below.
        Files::faultHook = nullptr;
        EXPECT_NE(error.find(Files::stepName(failing)), std::string::npos) << error;
        // Up to the rename the old content stays; a failed folder flush comes after the new content is in place.
        EXPECT_EQ(Files::readAll(file), bytes(failing == S::DirSync ? "new content" : "old"));
        // Exactly one entry in the folder means that the failed write left no temporary file
        // beside the target.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
        // Shows that a failure does not block the next write, and gives the next step the same
        // starting content.
        ASSERT_TRUE(Files::writeAtomic(file, bytes("old")));
    }
}

// Both stores must behave alike; the SQLite one must also keep its values across a reopen.
class PrefsStores : public ::testing::TestWithParam<bool> {
protected:
    // The path is the same on every call, so a second call in the SQLite case reopens the first
    // store's file, while the memory case starts empty.
    std::unique_ptr<engine::Prefs> open() {
        if (GetParam()) return std::make_unique<engine::SqlitePrefs>(dir_.path + "/prefs.sqlite");
        return std::make_unique<engine::MemoryPrefs>();
    }
    TempDir dir_;
};

TEST_P(PrefsStores, TypedValuesWithDefaults) {
    auto prefs = open();
    EXPECT_EQ(prefs->getInt("missing", 7), 7);
    EXPECT_EQ(prefs->getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(prefs->getString("missing", "d"), "d");
    EXPECT_FALSE(prefs->hasKey("missing"));

    prefs->setInt("i", -42);
    prefs->setFloat("f", 0.1f);
    prefs->setString("s", "text with 'quotes'");
    // 2^40 does not fit in 32 bits, which the getInt check further down relies on.
    prefs->setInt64("big", int64_t{1} << 40);
    prefs->setInt("i", 43);
    EXPECT_EQ(prefs->getInt("i", 0), 43);
    // Exact equality is meant: 0.1f must come back bit for bit, without rounding on the way
    // through the store.
    EXPECT_EQ(prefs->getFloat("f", 0), 0.1f);
    EXPECT_EQ(prefs->getString("s", ""), "text with 'quotes'");
    EXPECT_EQ(prefs->getInt64("big", 0), int64_t{1} << 40);
    // Another type, or an integer too large for 32 bits, reads as the default.
    EXPECT_EQ(prefs->getInt("f", -1), -1);
    EXPECT_EQ(prefs->getFloat("i", -1), -1);
    EXPECT_EQ(prefs->getString("i", "d"), "d");
    EXPECT_EQ(prefs->getInt("big", -1), -1);

    prefs->deleteKey("s");
    EXPECT_FALSE(prefs->hasKey("s"));
    prefs->flush();
    if (GetParam()) {
        // The cast is valid only under this GetParam() check, because open() then built a
        // SqlitePrefs.
        EXPECT_TRUE(static_cast<engine::SqlitePrefs&>(*prefs).isPersistent());
        // The first store is closed before the second opens, so the values read below come from
        // the file and not from memory.
        prefs.reset();
        auto again = open();
        EXPECT_EQ(again->getInt("i", 0), 43);
        EXPECT_EQ(again->getFloat("f", 0), 0.1f);
        EXPECT_EQ(again->getInt64("big", 0), int64_t{1} << 40);
        EXPECT_FALSE(again->hasKey("s"));
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsStores, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

// The default VFS with every file's xSync counted, for as long as it is installed.
class CountedSyncs {
public:
    CountedSyncs() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "counted-syncs";
        vfs_.szOsFile = int(offsetof(File, base)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &open;
        self() = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~CountedSyncs() {
        sqlite3_vfs_unregister(&vfs_);
        self() = nullptr;
    }
    int syncs = 0;

private:
    // Our methods first, then the default VFS's own file, which they pass every call on to.
    struct File {
        sqlite3_file head;  // our methods
        const sqlite3_io_methods* baseMethods;
        sqlite3_io_methods methods;
        sqlite3_file base[1];  // really the default VFS's szOsFile bytes
    };
    static CountedSyncs*& self() {
        static CountedSyncs* s = nullptr;
        return s;
    }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->base; }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* me = static_cast<CountedSyncs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        sqlite3_file* b = inner(f);
        b->pMethods = nullptr;
        const int rc = me->base_->xOpen(me->base_, name, b, flags, outFlags);
        if (rc != SQLITE_OK || !b->pMethods) {
            f->pMethods = nullptr;
            return rc;
        }
        file->baseMethods = b->pMethods;
        file->methods = *b->pMethods;
        // Every method passes the inner file on; xSync also counts.
#define PASS(m, ...) file->methods.m = [](sqlite3_file* x, auto... a) { return reinterpret_cast<File*>(x)->baseMethods->m(inner(x), a...); }
        PASS(xClose);
        PASS(xRead);
        PASS(xWrite);
        PASS(xTruncate);
        PASS(xFileSize);
        PASS(xLock);
        PASS(xUnlock);
        PASS(xCheckReservedLock);
        PASS(xFileControl);
        PASS(xSectorSize);
        PASS(xDeviceCharacteristics);
#undef PASS
        file->methods.xSync = [](sqlite3_file* x, int flags) {
            ++self()->syncs;
            return reinterpret_cast<File*>(x)->baseMethods->xSync(inner(x), flags);
        };
        // The WAL index in shared memory, and memory maps, go to the inner file as well.
        if (file->methods.iVersion >= 2) {
            file->methods.xShmMap = [](sqlite3_file* x, int a, int b, int c, void volatile** d) {
                return reinterpret_cast<File*>(x)->baseMethods->xShmMap(inner(x), a, b, c, d);
            };
            file->methods.xShmLock = [](sqlite3_file* x, int a, int b, int c) {
                return reinterpret_cast<File*>(x)->baseMethods->xShmLock(inner(x), a, b, c);
            };
            file->methods.xShmBarrier = [](sqlite3_file* x) { reinterpret_cast<File*>(x)->baseMethods->xShmBarrier(inner(x)); };
            file->methods.xShmUnmap = [](sqlite3_file* x, int a) {
                return reinterpret_cast<File*>(x)->baseMethods->xShmUnmap(inner(x), a);
            };
        }
        if (file->methods.iVersion >= 3) {
            file->methods.xFetch = [](sqlite3_file* x, sqlite3_int64 a, int b, void** c) {
                return reinterpret_cast<File*>(x)->baseMethods->xFetch(inner(x), a, b, c);
            };
            file->methods.xUnfetch = [](sqlite3_file* x, sqlite3_int64 a, void* b) {
                return reinterpret_cast<File*>(x)->baseMethods->xUnfetch(inner(x), a, b);
            };
        }
        f->pMethods = &file->methods;
        return SQLITE_OK;
    }
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
};

// Making a store syncs nothing (it holds nothing yet), and the commits on it then sync as those on a store
// that was there before: it is not left with the syncs off.
TEST(Prefs, AStoreIsMadeWithoutSyncsAndThenCommitsDurably) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.db";
    CountedSyncs counted;
    auto commitSyncs = [&](engine::SqlitePrefs& prefs, int value) {
        const int before = counted.syncs;
        prefs.setInt("k", value);
        EXPECT_TRUE(prefs.commit());
        return counted.syncs - before;
    };
    int onFresh = 0;
    {
        engine::SqlitePrefs prefs(path);
        ASSERT_TRUE(prefs.isPersistent());
        EXPECT_EQ(counted.syncs, 0) << "making the store";
        commitSyncs(prefs, 1);
        onFresh = commitSyncs(prefs, 2);  // the second: the first may also make the WAL
    }
    engine::SqlitePrefs again(path);
    ASSERT_EQ(again.getInt("k", 0), 2);
    commitSyncs(again, 3);
    const int onKept = commitSyncs(again, 4);
    EXPECT_GE(onKept, 2) << "a commit syncs the WAL and the folded-back file";
    EXPECT_EQ(onFresh, onKept);
}

TEST(Prefs, UnopenableStoreWorksInMemoryAndSaysSo) {
    engine::Log::Capture log;
    // SQLite creates a missing file but not a missing folder, so this open is certain to fail.
    engine::SqlitePrefs prefs("/nonexistent-folder/prefs.sqlite");
    EXPECT_FALSE(prefs.isPersistent());
    prefs.setInt("k", 1);
    EXPECT_EQ(prefs.getInt("k", 0), 1);
    EXPECT_TRUE(log.contains("Preferences: cannot open"));
}

// A link or a FIFO at the temporary file's name would send the write elsewhere or block it for good.
TEST(Files, AWriteNeverFollowsOrBlocksOnWhatSitsAtItsTemporaryName) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "link");
        TempDir dir;
        const std::string path = dir.path + "/file", temp = path + ".tmp-" + std::to_string(::getpid());
        const std::string outside = dir.path + "/outside";
        { std::ofstream(outside) << "not ours"; }
        if (fifo) ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0);
        else fs::create_symlink(outside, temp);
        std::string error;
        EXPECT_TRUE(Files::writeAtomic(path, bytes("new"), &error)) << error;
        EXPECT_EQ(Files::readAll(path), bytes("new"));
        EXPECT_EQ(Files::readAll(outside), bytes("not ours"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

TEST(Files, OnlyRegularFilesAreRead) {
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string error;
    // A blocking open would wait here for a writer that never comes.
    EXPECT_FALSE(Files::readAll(fifo, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(Files::isRegular(fifo));
    // /dev/zero has no end, so reading until end of file would not finish; the file type has to be
    // checked first.
    EXPECT_FALSE(Files::readAll("/dev/zero", &error));
    EXPECT_FALSE(Files::isRegular(dir.path));
}

// Many values set in one frame go to disk in one transaction, and the WAL is emptied after it: the store
// needs no room beyond its own file (a nearly full disk still takes the values).
TEST(Prefs, WritesGoToDiskTogetherAndTheWalStaysSmall) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.db";
    {
        engine::SqlitePrefs prefs(path);
        for (int frame = 0; frame < 20; ++frame) {
            for (int i = 0; i < 40; ++i) prefs.setInt("key" + std::to_string(i), frame * 100 + i);
            prefs.setString("text", std::string(300, 'a' + char(frame)));
            // 40 integers and one string make 41 changes. The keys repeat from frame to frame, so
            // the count has to fall back to 0 at each commit.
            EXPECT_EQ(prefs.uncommitted(), 41u);
            EXPECT_TRUE(prefs.commit());
            EXPECT_EQ(prefs.uncommitted(), 0u);
            std::error_code ec;
            // The error code keeps a missing WAL from throwing; no WAL at all is as good as an
            // empty one.
            const auto wal = fs::file_size(path + "-wal", ec);
            EXPECT_TRUE(ec || wal == 0) << "WAL of " << wal << " bytes after frame " << frame;
        }
        // Neither this deletion nor the next value is committed by hand, so both depend on the
        // destructor.
        prefs.deleteKey("key3");
        prefs.setInt("late", 5);  // left for the destructor to store
    }
    engine::SqlitePrefs again(path);
    // The last frame is 19, so key7 holds 19 * 100 + 7 = 1907.
    EXPECT_EQ(again.getInt("key7", 0), 1907);
    EXPECT_EQ(again.getString("text", ""), std::string(300, 'a' + 19));
    EXPECT_FALSE(again.hasKey("key3"));
    EXPECT_EQ(again.getInt("late", 0), 5);
}

// A disk that takes no more bytes (a file-size limit stands in for a full disk): the values stay readable in
// memory and reach the file with the next change once there is room again.
TEST(Prefs, AFailedCommitKeepsTheValuesForTheNextTry) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.db";
    engine::SqlitePrefs prefs(path);
    prefs.setInt("first", 1);
    // Puts the database and its first value on disk while there is still room, so that only the
    // later commit meets the limit.
    ASSERT_TRUE(prefs.commit());
    engine::Log::Capture log;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that the store can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Only the soft limit is lowered. An unprivileged process may raise that again, but not a
    // lowered hard limit.
    tight.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &tight);
    for (int i = 0; i < 200; ++i) prefs.setString("big" + std::to_string(i), std::string(500, 'b'));
    const bool committed = prefs.commit();
    // The limit holds for the whole process, so it is lifted before any expectation can fail and
    // need to write output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
    EXPECT_TRUE(log.contains("Preferences: cannot store"));
    EXPECT_EQ(prefs.getString("big7", ""), std::string(500, 'b'));
    // The 200 strings still wait; "first" was committed earlier and is not counted again.
    EXPECT_EQ(prefs.uncommitted(), 200u);
    // There is room again by now, yet this commit still fails, because no value has changed since
    // the failed one.
    EXPECT_FALSE(prefs.commit()) << "no retry every frame without a new value";

    // A new change allows another attempt, which takes the 200 waiting strings along with it.
    prefs.setInt("second", 2);
    EXPECT_TRUE(prefs.commit());
    engine::SqlitePrefs reopened(path);
    EXPECT_EQ(reopened.getString("big199", ""), std::string(500, 'b'));
    EXPECT_EQ(reopened.getInt("second", 0), 2);
}

// A store another program holds locked is not damaged: it stays where it is, and this run keeps its values in
// memory.
TEST(Prefs, AStoreHeldByAnotherProgramIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.db";
    {
        engine::SqlitePrefs first(path);
        first.setInt("kept", 7);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = 8 WHERE key = 'kept'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        engine::Log::Capture log;
        engine::SqlitePrefs prefs(path, 50);  // the other program never lets go: no need to wait long
        EXPECT_FALSE(prefs.isPersistent());
        EXPECT_EQ(prefs.keptAside(), "");
        EXPECT_TRUE(log.contains("kept in memory only"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    engine::SqlitePrefs again(path);
    EXPECT_EQ(again.getInt("kept", 0), 7);
}

// SQLite opens its side files when it finds them, and a FIFO would block that open for good. A shared-memory
// file or a journal that is not a file holds nothing of the store: it alone goes aside and the values stay.
TEST(Prefs, ASideFileThatIsNotAFileGoesAsideAloneWithoutBlocking) {
    for (const char* side : {"-journal", "-shm"}) {
        for (bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(side) + (fifo ? " fifo" : " folder"));
            TempDir dir;
            const std::string path = dir.path + "/prefs.db";
            {
                engine::SqlitePrefs first(path);
                first.setInt("StatsLevelsWon", 8);
            }
            if (fifo) ASSERT_EQ(mkfifo((path + side).c_str(), 0644), 0);
            else fs::create_directories(path + side + "/inside");
            engine::Log::Capture log;
            {
                engine::SqlitePrefs prefs(path);
                EXPECT_TRUE(prefs.isPersistent());
                EXPECT_EQ(prefs.keptAside(), "");
                EXPECT_EQ(prefs.getInt("StatsLevelsWon", 0), 8);
                prefs.setInt("SoundOn", 0);
            }
            EXPECT_TRUE(log.contains("kept as " + path + side + ".damaged-1")) << log.lines().front();
            EXPECT_TRUE(fs::exists(path + side + ".damaged-1"));
            engine::SqlitePrefs again(path);
            EXPECT_EQ(again.getInt("SoundOn", 1), 0);
        }
    }
}

// A disk with no room left when the game starts (a file-size limit stands in for it: no file may grow, so the
// store cannot make its WAL and shared-memory files): the store is intact, so it stays where it is and its
// values are read; the values of this run reach it once there is room, and the player hears of the failure.
TEST(Prefs, AnIntactStoreThatCannotBeWrittenAtStartIsKeptAndRead) {
    TempDir dir;
    const std::string path = dir.path + "/prefs.db";
    {
        engine::SqlitePrefs first(path);
        first.setInt("StatsLevelsWon", 8);
        first.setString("name", "kept");
    }
    ASSERT_FALSE(fs::exists(path + "-wal"));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &tight);
    engine::Log::Capture log;
    int notices = 0;
    auto prefs = std::make_unique<engine::SqlitePrefs>(path);
    prefs->onWriteFailure = [&] { ++notices; };
    EXPECT_EQ(prefs->keptAside(), "");
    EXPECT_EQ(prefs->getInt("StatsLevelsWon", 0), 8);
    EXPECT_EQ(prefs->getString("name", ""), "kept");
    EXPECT_TRUE(log.contains("Preferences: cannot write the store"));
    prefs->setInt("StatsLevelsWon", 9);
    EXPECT_FALSE(prefs->commit());
    prefs->setInt("SoundOn", 0);
    EXPECT_FALSE(prefs->commit());
    EXPECT_EQ(notices, 1) << "once for a run of failures";
    EXPECT_EQ(prefs->uncommitted(), 2u);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));

    // Room again: the next commit opens the store and writes what waited.
    prefs->flush();
    EXPECT_EQ(prefs->uncommitted(), 0u);
    EXPECT_TRUE(prefs->isPersistent());
    prefs.reset();
    engine::SqlitePrefs again(path);
    EXPECT_EQ(again.getInt("StatsLevelsWon", 0), 9);
    EXPECT_EQ(again.getInt("SoundOn", 1), 0);
    EXPECT_EQ(again.getString("name", ""), "kept");
}

TEST(Prefs, AStorePathLongerThanSqliteTakesIsNamedBeforeItIsUsed) {
    TempDir dir;
    EXPECT_EQ(engine::SqlitePrefs::unusablePath(dir.path + "/prefs.db"), "");
    std::string deep = dir.path;
    while (deep.size() < 600) deep += "/" + std::string(60, 'd');
    ASSERT_TRUE(fs::create_directories(deep));
    const std::string why = engine::SqlitePrefs::unusablePath(deep + "/prefs.db");
    EXPECT_NE(why.find("characters long"), std::string::npos) << why;
    // What the check stands for: SQLite cannot open the store there.
    engine::Log::Capture log;
    engine::SqlitePrefs prefs(deep + "/prefs.db");
    EXPECT_FALSE(prefs.isPersistent());
}

// A store that exists but cannot serve is kept aside and a fresh one started; nothing else is lost.
TEST(Prefs, DamagedStoreIsKeptAsideAndStartedAfresh) {
    enum class Damage { Truncated, RandomBytes, WalIsAFolder, Fifo };
    struct Case {
        const char* name;
        Damage damage;
    };
    for (const Case& c : {Case{"truncated", Damage::Truncated}, Case{"random bytes", Damage::RandomBytes},
                          Case{"a folder as its WAL", Damage::WalIsAFolder}, Case{"fifo", Damage::Fifo}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.path + "/prefs.db";
        {
            engine::SqlitePrefs good(path);
            // About 30,000 bytes of values spread the data over many pages, so cutting the file to
            // a third loses pages the rest refers to.
            for (int i = 0; i < 300; ++i) good.setString("k" + std::to_string(i), std::string(100, 'x'));
        }
        switch (c.damage) {
            case Damage::Truncated: fs::resize_file(path, fs::file_size(path) / 3); break;
            case Damage::RandomBytes: {
                std::ofstream f(path, std::ios::binary | std::ios::trunc);
                // A fixed sequence keeps the test repeatable. It starts with 13 and 252, which is
                // not how a SQLite file begins.
                for (int i = 0; i < 8192; ++i) f.put(char((i * 7919 + 13) & 0xff));
                break;
            }
            // The database file itself stays intact here; only the name SQLite needs for its WAL
            // is taken.
            case Damage::WalIsAFolder: fs::create_directory(path + "-wal"); break;
            case Damage::Fifo:
                // Opening a fifo in the blocking way would hang, so the store has to notice the
                // file type first.
                fs::remove(path);
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
                break;

        }
        engine::Log::Capture log;
        {
            engine::SqlitePrefs prefs(path);
            EXPECT_TRUE(prefs.isPersistent());
            EXPECT_EQ(prefs.keptAside(), path + ".damaged-1");
            // Either name will do, so the check holds whether the database file was moved or only
            // its WAL.
            EXPECT_TRUE(fs::exists(path + ".damaged-1") || fs::exists(path + ".damaged-1-wal"));
            EXPECT_TRUE(log.contains("kept as " + path + ".damaged-1"));
            prefs.setInt("SoundOn", 0);
        }
        engine::SqlitePrefs reopened(path);
        EXPECT_EQ(reopened.keptAside(), "");
        // The default is 1, so reading 0 shows that the value was stored in the fresh file.
        EXPECT_EQ(reopened.getInt("SoundOn", 1), 0);
    }
}

}  // namespace
