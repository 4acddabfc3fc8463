// Signals that ask the game to end, and a run server that dies: each run ends as a quit would, with its
// saves and outputs done.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/GameProcess.h"

namespace fs = std::filesystem;
using game_process::readFile;
using game_process::scratch;
using game_process::Spawned;
using game_process::waitFor;

namespace {

// Whether some process holds the data folder's lock.
bool folderInUse(const fs::path& dir) {
    const int fd = ::open((dir / "plumtangle.lock").c_str(), O_RDWR);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace

TEST(StopSignal, EndsTheRunAsAQuitWouldWithStatus128PlusTheSignal) {
    for (bool windowed : {false, true}) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(windowed ? "windowed, " : "headless, ") + strsignal(sig));
            const fs::path dir = scratch("signal"), data = dir / "data";
            std::vector<std::string> args = {"--scene", "Play", "--level", "1", "--frames", "100000000",
                                             "--data-dir", data.string(), "--report", (dir / "r.json").string(),
                                             "--screenshot", (dir / "s.png").string()};
            if (!windowed) args.insert(args.begin(), "--headless");
            Spawned game(args, dir / "output.txt");
            // Running frames: the level file is written when the play scene starts.
            ASSERT_TRUE(waitFor(30, [&] { return fs::exists(data / "DataFile/MapData.dat"); })) << readFile(dir / "output.txt");
            ASSERT_EQ(::kill(game.pid(), sig), 0);
            EXPECT_EQ(game.wait(60), 128 + sig) << readFile(dir / "output.txt");
            EXPECT_TRUE(game.exited()) << "killed by the signal instead";
            EXPECT_NE(readFile(dir / "r.json").find("\"frames\""), std::string::npos) << "the report is written";
            EXPECT_EQ(readFile(dir / "s.png").rfind("\x89PNG", 0), 0u) << "and the screenshot";
            EXPECT_NE(readFile(data / "plumtangle.log").find("Ended by signal " + std::to_string(sig)), std::string::npos);
        }
    }
}

// A run server killed outright (nothing of it can clean up) takes its runs with it: none plays on holding its
// data folder.
TEST(StopSignal, ARunEndsWithItsServer) {
    const fs::path dir = scratch("server"), data = dir / "data";
    Spawned server({"--serve-runs"}, dir / "server.txt", true);
    ASSERT_TRUE(server.write((dir / "run.txt").string() + "\t--headless\t--frames\t100000000\t--data-dir\t" +
                             data.string() + "\n"));
    ASSERT_TRUE(waitFor(30, [&] { return folderInUse(data); }));
    // The lock is taken before the run writes its process id into it.
    int runPid = 0;
    ASSERT_TRUE(waitFor(30, [&] {
        std::ifstream(data / "plumtangle.lock") >> runPid;
        return runPid > 0;
    }));
    ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
    EXPECT_EQ(server.wait(10), 128 + SIGKILL);
    const bool ended = waitFor(30, [&] { return !folderInUse(data); });
    EXPECT_TRUE(ended) << "the run plays on without its server";
    if (!ended) ::kill(runPid, SIGKILL);
}
