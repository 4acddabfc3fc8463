// The log layer: what reaches the file, what reaches the terminal, and the previous run's file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/storage/Log.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

// Reads the whole file, and gives an empty string if it cannot be opened. Tests call it while the
// log is still open, so a line must have reached the file by the time the logging call returns.
std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct LogFolder : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("plumtangle-log-" + std::to_string(::getpid()));
    void SetUp() override {
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The log's state belongs to the process, not to the fixture, so the file is closed before
        // its folder goes and echo is turned off for the next test.
        Log::closeFile();
        Log::setEcho(false);
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(LogFolder, FileTakesEveryLineAndKeepsThePreviousRun) {
    // No file is open yet: the line has to be kept and written once openFile() succeeds.
    Log::line("before the file: early line");
    ASSERT_TRUE(Log::openFile(dir));
    EXPECT_EQ(Log::filePath(), dir / Log::kFileName);
    Log::line("first run: debug");
    Log::warning("first run: trouble");
    Log::error("first run: failure");
    const std::string first = slurp(dir / Log::kFileName);
    EXPECT_NE(first.find("early line"), std::string::npos) << "lines from before the data folder was known";
    EXPECT_NE(first.find(" first run: debug"), std::string::npos);
    EXPECT_NE(first.find("warning: first run: trouble"), std::string::npos);
    EXPECT_NE(first.find("error: first run: failure"), std::string::npos);

    // Opening again stands for a new start of the game: the current file moves to the previous
    // name unchanged and a fresh one begins.
    ASSERT_TRUE(Log::openFile(dir));
    Log::line("second run");
    EXPECT_EQ(slurp(dir / Log::kPreviousFileName), first);
    const std::string second = slurp(dir / Log::kFileName);
    EXPECT_NE(second.find("second run"), std::string::npos);
    EXPECT_EQ(second.find("first run"), std::string::npos);
    EXPECT_EQ(second.find("early line"), std::string::npos) << "early lines are written once";

    // A third run drops the first: only two files ever.
    ASSERT_TRUE(Log::openFile(dir));
    // The previous file now holds the second run, which has replaced the first.
    EXPECT_EQ(slurp(dir / Log::kPreviousFileName).find("first run"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(LogFolder, TerminalGetsOnlyProblemsUnlessEchoIsOn) {
    ASSERT_TRUE(Log::openFile(dir));
    // There is no column for the file, because it must take the line in each of these cases.
    const struct {
        bool echo;
        Log::Level level;
        bool onTerminal;
    } cases[] = {
        {false, Log::Level::Debug, false},  {false, Log::Level::Warning, true}, {false, Log::Level::Error, true},
        {true, Log::Level::Debug, true},    {true, Log::Level::Warning, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The number makes each text unique. All cases write to one file, so a repeated text could
        // be found from an earlier case.
        const std::string text = "terminal case " + std::to_string(n++);
        Log::setEcho(c.echo);
        ::testing::internal::CaptureStderr();
        Log::write(c.level, text);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The terminal gets the bare text and a newline, so the comparison is exact; the file puts
        // more around it and is searched instead.
        EXPECT_EQ(err, c.onTerminal ? text + "\n" : "") << text;
        EXPECT_NE(slurp(dir / Log::kFileName).find(text), std::string::npos) << text;
    }
}

TEST_F(LogFolder, CaptureTakesLinesAwayFromFileAndTerminal) {
    ASSERT_TRUE(Log::openFile(dir));
    ::testing::internal::CaptureStderr();
    {
        // The inner block ends the capture before the terminal and the file are checked, so lines
        // handed on when it is destroyed would be noticed too.
        Log::Capture capture;
        Log::line("captured debug");
        Log::warning("captured warning");
        // Lines are kept in order and as written, without the level in front.
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{"captured debug", "captured warning"}));
        EXPECT_EQ(capture.count(Log::Level::Warning), 1u);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(slurp(dir / Log::kFileName).find("captured"), std::string::npos);
}

TEST_F(LogFolder, FullFileTakesNoMoreLinesButTheTerminalStillHearsOfProblems) {
    // The last argument limits the file to 300 bytes. The 50 filler lines come to over 1000, so
    // the limit is reached well before the end.
    ASSERT_TRUE(Log::openFile(dir, nullptr, 300));
    for (int i = 0; i < 50; ++i) Log::line("filler line number " + std::to_string(i));
    ::testing::internal::CaptureStderr();
    // Even a warning is refused by the full file, but it still reaches the terminal.
    Log::warning("late trouble");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "late trouble\n");
    const std::string text = slurp(dir / Log::kFileName);
    // The extra 100 bytes leave room for the note that the file is full.
    EXPECT_LT(text.size(), 300u + 100u);
    EXPECT_NE(text.find("filler line number 0"), std::string::npos);
    EXPECT_EQ(text.find("filler line number 49"), std::string::npos);
    EXPECT_EQ(text.find("late trouble"), std::string::npos);
    size_t notes = 0;
    // Stepping one past each match lets the search go on. The note must appear once, not for each
    // line refused.
    for (size_t at = 0; (at = text.find("log file is full", at)) != std::string::npos; ++at) ++notes;
    EXPECT_EQ(notes, 1u);

    // The next run starts with room again.
    ASSERT_TRUE(Log::openFile(dir));
    Log::line("fresh run");
    EXPECT_NE(slurp(dir / Log::kFileName).find("fresh run"), std::string::npos);
}

TEST_F(LogFolder, UnwritableFolderIsReported) {
    std::string why;
    // The parent folder does not exist either. Opening must fail without creating it, name the
    // path in the reason and leave no file path set.
    EXPECT_FALSE(Log::openFile(dir / "missing" / "folder", &why));
    EXPECT_NE(why.find("missing"), std::string::npos);
    EXPECT_TRUE(Log::filePath().empty());
}

// Whatever was left at the log's names: nothing outside the folder is written, nothing blocks, and a previous
// log that cannot move aside is kept as it was.
TEST_F(LogFolder, OddFilesAtTheLogsNamesAreNeverFollowedOrOverwritten) {
    // What a name may be taken by. The dangling link points at gone.txt, which does not exist and
    // would be created by a write through the link.
    enum What { Nothing, File, Link, DanglingLink, Fifo, Folder };
    const struct Case {
        const char* name;
        What current, previous;
        bool opens;
    } cases[] = {
        {"link, previous a folder", Link, Folder, false},
        {"fifo, previous a folder", Fifo, Folder, false},
        {"file, previous a folder", File, Folder, false},
        {"link", Link, Nothing, true},
        {"dangling link", DanglingLink, Nothing, true},
        {"fifo", Fifo, File, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        // The log lives in data/, while the link targets sit beside it, so a write that leaves the
        // folder shows up in them.
        fs::create_directories(dir / "data");
        const fs::path outside = dir / "outside.txt", gone = dir / "gone.txt";
        { std::ofstream(outside) << "not the game's"; }
        auto make = [&](What what, const fs::path& at) {
            switch (what) {
                case Nothing: break;
                case File: std::ofstream(at) << "an earlier run"; break;
                case Link: fs::create_symlink(outside, at); break;
                case DanglingLink: fs::create_symlink(gone, at); break;
                // Opening a fifo to write waits until something reads it, so a log that opened
                // this one the plain way would hang the test.
                case Fifo: ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); break;
                // A file cannot be renamed onto a folder, and the subfolder inside means it cannot
                // simply be removed as an empty one. This is how a case blocks the move of the
                // current log.
                case Folder: fs::create_directories(at / "inside"); break;
            }
        };
        const fs::path current = dir / "data" / Log::kFileName, previous = dir / "data" / Log::kPreviousFileName;
        make(c.current, current);
        make(c.previous, previous);
        std::string why;
        EXPECT_EQ(Log::openFile(dir / "data", &why), c.opens) << why;
        Log::line("a line of this run");
        Log::closeFile();
        EXPECT_EQ(slurp(outside), "not the game's");
        // Still missing, so nothing was written through the dangling link.
        EXPECT_FALSE(fs::exists(gone));
        if (c.opens) {
            // symlink_status does not follow links, so a link to a regular file would fail here:
            // the name must now hold a real file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(current)));
            EXPECT_NE(slurp(current).find("a line of this run"), std::string::npos);
        } else {
            EXPECT_NE(why.find("cannot keep the previous log"), std::string::npos) << why;
            // Just this case has contents of its own to compare. Reading the link would show
            // outside.txt, and opening the fifo to read would block.
            if (c.current == File) {
                EXPECT_EQ(slurp(current), "an earlier run");
            }
        }
    }
}

TEST_F(LogFolder, AHugeLineIsCutAndLaterLinesStillArrive) {
    Log::line(std::string(20u << 20, 'y'));  // kept until the file opens: cut as well
    ASSERT_TRUE(Log::openFile(dir));
    // 20u << 20 is 20 MiB, or 20,971,520 bytes.
    Log::line(std::string(20u << 20, 'x'));
    Log::line("the line after");
    const std::string text = slurp(dir / Log::kFileName);
    // Two cut lines of about kMaxLineBytes each, their notes and one short line stay under three
    // times the limit.
    EXPECT_LT(text.size(), 3 * Log::kMaxLineBytes);
    EXPECT_NE(text.find(std::string(Log::kMaxLineBytes, 'y') + " ["), std::string::npos);
    // The note gives the number of bytes dropped: the full length less the kMaxLineBytes kept.
    EXPECT_NE(text.find(std::string(Log::kMaxLineBytes, 'x') + " [" + std::to_string((20u << 20) - Log::kMaxLineBytes) +
                        " more bytes left out]"),
              std::string::npos);
    EXPECT_NE(text.find("the line after"), std::string::npos);
    // The cut lines must leave room in the file, so a huge line does not use up the space for
    // those after it.
    EXPECT_EQ(text.find("log file is full"), std::string::npos);
}
