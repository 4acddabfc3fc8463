// The data folder as several starts of the game meet it: a second copy, litter of killed saves, special
// files where the game's files should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "../support/GameProcess.h"

namespace fs = std::filesystem;
using game_process::readFile;
using game_process::run;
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
