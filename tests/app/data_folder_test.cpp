// The data folder as several starts of the game meet it: a second copy, litter of killed saves, special
// files where the game's files should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/GameProcess.h"

namespace fs = std::filesystem;
using game_process::readFile;
using game_process::run;
using game_process::runWithin;
using game_process::scratch;

namespace {

// Every entry of the folder with its content (or its kind), to see that a run changed nothing.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        files[name] = e.is_regular_file() ? readFile(e.path()) : "<folder>";
    }
    return files;
}

}  // namespace

TEST(DataFolder, ASecondCopyOnTheSameFolderSaysSoAndChangesNothing) {
    const fs::path dir = scratch("lock") / "data";
    ASSERT_EQ(run("--headless --frames 2 --data-dir " + dir.string()).status, 0);
    const auto before = snapshot(dir);
    ASSERT_TRUE(before.count("plumtangle.lock"));

    // This test process stands in for the first copy, still running.
    const int fd = ::open((dir / "plumtangle.lock").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto second = run("--headless --frames 2 --data-dir " + dir.string());
    EXPECT_EQ(second.status, 2) << second.output;
    EXPECT_NE(second.output.find("in use by another copy of the game"), std::string::npos) << second.output;
    EXPECT_EQ(snapshot(dir), before);
    ::close(fd);

    // Once the first copy has gone, the folder is free again.
    EXPECT_EQ(run("--headless --frames 2 --data-dir " + dir.string()).status, 0);
}

TEST(DataFolder, UnfinishedSavesOfKilledRunsAreRemovedAtStart) {
    const fs::path dir = scratch("litter") / "data";
    fs::create_directories(dir / "DataFile");
    const fs::path ours[] = {dir / "DataFile/MapData.dat.tmp-31337", dir / "DataFile/MapData.dat.bak.tmp-2"};
    const fs::path others[] = {dir / "DataFile/MapData.dat.tmp-x1", dir / "DataFile/keep.tmp-5", dir / "MapData.dat.tmp-3"};
    for (const auto& f : ours) std::ofstream(f) << "half a save";
    for (const auto& f : others) std::ofstream(f) << "not ours";
    ASSERT_EQ(run("--headless --frames 2 --data-dir " + dir.string()).status, 0);
    for (const auto& f : ours) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : others) EXPECT_TRUE(fs::exists(f)) << f;
}

// A FIFO where a file should be would block a plain open forever; the game treats it as damaged.
TEST(DataFolder, SpecialFilesNeverStallTheStart) {
    const fs::path dir = scratch("fifo") / "data";
    fs::create_directories(dir / "DataFile");
    for (const char* name : {"DataFile/MapData.dat", "DataFile/MapData.dat.bak", "prefs.db"})
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0) << name;
    const auto r = run("--headless --scene Play --level 1 --frames 10 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "DataFile/MapData.dat"));
    EXPECT_TRUE(fs::exists(dir / "DataFile/MapData.dat.damaged-1"));
    EXPECT_TRUE(fs::exists(dir / "prefs.db.damaged-1"));
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs.db"));

    const fs::path fifo = dir / "print.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto printed = run("--print-levels " + fifo.string());
    EXPECT_EQ(printed.status, 1) << printed.output;
    EXPECT_NE(printed.output.find("not a regular file"), std::string::npos) << printed.output;
}

// A level file lost (a dangling link here) with a good backup beside it: the progress comes back.
TEST(DataFolder, ALostLevelFileComesBackFromItsBackup) {
    const fs::path dir = scratch("restore") / "data";
    ASSERT_EQ(run("--headless --frames 2 --data-dir " + dir.string()).status, 0);
    const fs::path file = dir / "DataFile/MapData.dat";
    fs::create_directories(dir / "DataFile");
    // Any well-formed file with progress beyond the defaults will do as the backup.
    fs::copy_file(std::string(PLUMTANGLE_FIXTURES) + "/levels-300.dat", fs::path(file.string() + ".bak"),
                  fs::copy_options::overwrite_existing);
    fs::remove(file);
    fs::create_symlink(dir / "gone.dat", file);
    const auto r = run("--headless --scene Play --level 1 --frames 2 --data-dir " + dir.string());
    ASSERT_EQ(r.status, 0) << r.output;
    const auto printed = run("--print-levels " + file.string());
    EXPECT_EQ(printed.output, readFile(std::string(PLUMTANGLE_FIXTURES) + "/levels-300.txt"));
    EXPECT_NE(readFile(dir / "plumtangle.log").find("restored from"), std::string::npos);
}

namespace {

// Sets (or, with nullptr, unsets) environment variables for the runs started while it lives.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (auto [name, value] : values) {
            const char* was = std::getenv(name);
            saved_.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// Without --data-dir the progress goes under the XDG data folder and the log under the XDG state folder;
// a run given a folder of its own keeps its log there too.
TEST(DataFolder, TheLogIsKeptUnderTheStateFolderAndTheDataUnderTheDataFolder) {
    const fs::path home = scratch("xdg");
    const struct {
        const char* why;
        std::optional<std::string> dataHome, stateHome;
        fs::path data, log;
    } cases[] = {
        {"both named", (home / "share").string(), (home / "state").string(), home / "share/Plumtangle/plumtangle",
         home / "state/plumtangle"},
        {"neither named", std::nullopt, std::nullopt, home / ".local/share/Plumtangle/plumtangle",
         home / ".local/state/plumtangle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Environment env{{"HOME", home.c_str()},
                        {"XDG_DATA_HOME", c.dataHome ? c.dataHome->c_str() : nullptr},
                        {"XDG_STATE_HOME", c.stateHome ? c.stateHome->c_str() : nullptr}};
        const auto r = run("--headless --frames 2");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::is_regular_file(c.data / "prefs.db"));
        EXPECT_TRUE(fs::is_regular_file(c.log / "plumtangle.log"));
        EXPECT_FALSE(fs::exists(c.data / "plumtangle.log")) << "the log is not data";
    }
    Environment env{{"HOME", home.c_str()}, {"XDG_STATE_HOME", (home / "state").c_str()}};
    const fs::path own = home / "own";
    ASSERT_EQ(run("--headless --frames 2 --data-dir " + own.string()).status, 0);
    EXPECT_TRUE(fs::is_regular_file(own / "plumtangle.log"));
    fs::remove_all(home);
}

// What a folder may hold at the names the game opens at start: none of it may block the start (a FIFO),
// redirect a write outside the folder (a link) or refuse the folder for good (a folder in a file's place).
TEST(DataFolder, NothingAtTheNamesTheGameOpensBlocksRedirectsOrRefusesTheStart) {
    using Setup = std::function<void(const fs::path& dir, const fs::path& outside)>;
    auto fifo = [](const char* name) -> Setup {
        return [=](const fs::path& dir, const fs::path&) {
            fs::remove_all(dir / name);
            ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
        };
    };
    auto linkOut = [](const char* name) -> Setup {
        return [=](const fs::path& dir, const fs::path& outside) {
            fs::remove_all(dir / name);
            fs::create_symlink(outside, dir / name);
        };
    };
    auto folder = [](const char* name) -> Setup {
        return [=](const fs::path& dir, const fs::path&) {
            fs::remove_all(dir / name);
            fs::create_directories(dir / name / "inside");
        };
    };
    auto both = [](Setup a, Setup b) -> Setup {
        return [=](const fs::path& dir, const fs::path& outside) {
            a(dir, outside);
            b(dir, outside);
        };
    };
    const struct Case {
        const char* name;
        Setup setup;
    } cases[] = {
        {"a FIFO as the store's journal", fifo("prefs.db-journal")},
        {"a FIFO as the store's shared memory", fifo("prefs.db-shm")},
        {"a FIFO as the write test", fifo(".write-test")},
        {"a link as the write test", linkOut(".write-test")},
        {"a folder as the write test", folder(".write-test")},
        {"a link as the log, the previous log a folder", both(linkOut("plumtangle.log"), folder("plumtangle.log.1"))},
        {"a FIFO as the log, the previous log a folder", both(fifo("plumtangle.log"), folder("plumtangle.log.1"))},
        {"a link to nothing as the log",
         [](const fs::path& dir, const fs::path& outside) {
             fs::remove_all(dir / "plumtangle.log");
             fs::create_symlink(outside.parent_path() / "created.txt", dir / "plumtangle.log");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = scratch("opens"), dir = root / "data", outside = root / "outside.txt";
        ASSERT_EQ(run("--headless --scene Play --level 1 --frames 2 --data-dir " + dir.string()).status, 0);
        { std::ofstream(outside) << "not the game's"; }
        const std::string store = readFile(dir / "prefs.db");
        c.setup(dir, outside);
        const auto r = runWithin(30, "--headless --scene Play --level 1 --frames 2 --data-dir " + dir.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(readFile(outside), "not the game's");
        EXPECT_FALSE(fs::exists(root / "created.txt"));
        EXPECT_FALSE(fs::exists(dir / "prefs.db.damaged-1")) << "the store itself is fine";
        EXPECT_TRUE(fs::is_regular_file(dir / "DataFile/MapData.dat"));
    }
}

// A file-size limit (ulimit -f) below the level file's size: a win cannot be saved. It is a failed save the
// player hears of, and the run ends with status 1, never killed by SIGXFSZ; the preference store is kept.
TEST(DataFolder, AFileSizeLimitIsAFailedSaveAndNeverKillsTheRun) {
    const fs::path dir = scratch("fsize") / "data";
    ASSERT_EQ(run("--headless --scene Play --level 1 --frames 2 --data-dir " + dir.string()).status, 0);
    const std::string levels = readFile(dir / "DataFile/MapData.dat");
    ASSERT_GT(levels.size(), 16u * 1024);
    const auto r = runWithin(120, "--headless --autoplay --seed 3 --seconds 100 --scene Play --level 1 --data-dir " + dir.string(),
                             "ulimit -f 16;");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("File too large"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("The progress of this run could not be saved"), std::string::npos) << r.output;
    EXPECT_EQ(readFile(dir / "DataFile/MapData.dat"), levels) << "the old file stays whole";
    EXPECT_FALSE(fs::exists(dir / "prefs.db.damaged-1"));

    // Without the limit the same win is saved.
    const auto again = run("--headless --autoplay --seed 3 --seconds 100 --scene Play --level 1 --data-dir " + dir.string());
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(readFile(dir / "DataFile/MapData.dat"), levels);
}

// SQLite takes paths of about 500 characters; the level file takes longer ones. Such a folder is refused at
// start, rather than a run whose preferences are dropped at exit.
TEST(DataFolder, AFolderTooDeepForThePreferenceStoreIsRefusedAtStart) {
    fs::path dir = scratch("deep");
    while (dir.string().size() < 600) dir /= std::string(50, 'd');
    const auto r = run("--headless --frames 2 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("choose a shorter one with --data-dir"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
}

// Without a per-user data folder the game keeps its progress in the current folder, and says where.
TEST(DataFolder, WithoutAPerUserFolderTheGameSaysWhereProgressGoes) {
    const fs::path root = scratch("nohome");
    { std::ofstream(root / "a-file") << "x"; }
    const struct Case {
        const char* name;
        std::string env;
    } cases[] = {
        {"HOME unset", "env -u HOME -u XDG_DATA_HOME"},
        {"XDG_DATA_HOME a file", "env HOME=" + root.string() + " XDG_DATA_HOME=" + (root / "a-file").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "plumtangle-data");
        const auto r = runWithin(60, "--headless --scene Play --level 1 --frames 2", "cd " + root.string() + " && " + c.env);
        EXPECT_EQ(r.status, 0) << r.output;
        const std::string where = "progress is stored in " + (root / "plumtangle-data").string();
        EXPECT_NE(r.output.find(where), std::string::npos) << r.output;
        EXPECT_NE(readFile(root / "plumtangle-data/plumtangle.log").find(where), std::string::npos);
        EXPECT_TRUE(fs::exists(root / "plumtangle-data/DataFile/MapData.dat"));
    }
}
