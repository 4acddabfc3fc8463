// Files named on the command line that are not what they should be: the game refuses them at once, and a
// replay writes nothing outside the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/GameProcess.h"

namespace fs = std::filesystem;
using game_process::readFile;
using game_process::run;
using game_process::runWithin;
using game_process::scratch;

// A FIFO would block the read for good and a device would never end: only regular files are read, and none
// larger than the limit the README gives.
TEST(NamedFiles, ReplaysAndSettingsAreReadOnlyFromRegularFiles) {
    const fs::path dir = scratch("named");
    const fs::path fifo = dir / "named.fifo", huge = dir / "huge.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    {
        std::ofstream f(huge);
        f.seekp((256 << 20) + 1);
        f.put('\n');  // sparse: no disk is used
    }
    const std::string data = " --data-dir " + (dir / "data").string();
    const struct Case {
        const char* name;
        std::string args, says;
    } cases[] = {
        {"a FIFO to replay", "--headless --replay " + fifo.string(), "not a regular file"},
        {"a FIFO as the settings", "--headless --frames 2 --settings " + fifo.string(), "not a regular file"},
        {"a FIFO as the settings of a recording", "--headless --frames 2 --record " + (dir / "r.rec").string() +
                                                      " --settings " + fifo.string(), "not a regular file"},
        {"a device to replay", "--headless --replay /dev/zero", "not a regular file"},
        {"a recording above the size limit", "--headless --replay " + huge.string(), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A replay makes its own data folder and takes no --data-dir.
        const auto r = runWithin(30, c.args + (c.args.find("--replay") == std::string::npos ? data : ""));
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// The recorded settings reach the replay without a file: a link planted in the temporary folder, where a
// file of a guessable name would go, is never followed.
TEST(NamedFiles, AReplayWritesNoSettingsFileThroughALinkInTheTemporaryFolder) {
    const fs::path dir = scratch("replay-tmp"), tmp = dir / "tmp", victim = dir / "victim.txt";
    fs::create_directories(tmp);
    { std::ofstream(victim) << "the player's own file"; }
    { std::ofstream(dir / "s.toml") << "maxFps = 30\n"; }
    const fs::path rec = dir / "s.rec";
    ASSERT_EQ(run("--headless --frames 5 --settings " + (dir / "s.toml").string() + " --record " + rec.string() +
                  " --data-dir " + (dir / "a").string())
                  .status,
              0);
    // Links at the names the next process numbers would give such a file.
    int last = 0;
    std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
    for (int pid = last + 1; pid < last + 400; ++pid)
        fs::create_symlink(victim, tmp / ("plumtangle-replay-" + std::to_string(pid) + ".toml"));
    const auto r = runWithin(60, "--headless --replay " + rec.string() + " --replay-keep " + (dir / "b").string(),
                             "env TMPDIR=" + tmp.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(readFile(victim), "the player's own file");
}
