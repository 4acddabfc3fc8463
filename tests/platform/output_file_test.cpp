// Files the player asks for: whole or not at all under their name, whatever the disk or the name is.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/storage/OutputFile.h"

namespace fs = std::filesystem;
using engine::OutputFile;

namespace {

struct OutputFileTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("plumtangle-output-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The folder's names, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(OutputFileTest, ContentReachesTheNameOnlyAtCommitAndReplacesWhatWasThere) {
    const fs::path f = dir / "report.json";
    std::ofstream(f) << "old";
    OutputFile out;
    ASSERT_TRUE(out.open(f.string())) << out.error();
    const std::string big(200000, 'x');  // past the buffer, so part of it is on disk before the commit
    ASSERT_TRUE(out.write("{") && out.write(big) && out.write("}"));
    EXPECT_EQ(slurp(f), "old") << "nothing shows under the name before the commit";
    ASSERT_TRUE(out.commit()) << out.error();
    EXPECT_EQ(slurp(f), "{" + big + "}");
    EXPECT_EQ(names(), std::vector<std::string>{"report.json"});

    // Abandoned, by hand or by going out of scope, it leaves the name as it was and nothing beside it.
    {
        OutputFile dropped;
        ASSERT_TRUE(dropped.open(f.string()));
        dropped.write(big);
    }
    OutputFile dropped;
    ASSERT_TRUE(dropped.open(f.string()));
    dropped.write("y");
    dropped.abandon();
    EXPECT_EQ(slurp(f), "{" + big + "}");
    EXPECT_EQ(names(), std::vector<std::string>{"report.json"});
}

TEST_F(OutputFileTest, AFullDiskFailsTheCommitAndKeepsTheOldFile) {
    const fs::path f = dir / "run.wav";
    std::ofstream(f) << "old";
    // A child with a file size limit stands in for a disk that fills while the file is written.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string why;
        const bool written = OutputFile::writeWhole(f.string(), std::string(100000, 'x'), &why);
        _exit(!written && why.find("File too large") != std::string::npos ? 0 : 1);
    }
    int st = 0;
    ::waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the commit failed, with the reason";
    EXPECT_EQ(slurp(f), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"run.wav"});

    std::string why;
    EXPECT_FALSE(OutputFile::writeWhole("/dev/full", "x", &why));
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
}

TEST_F(OutputFileTest, LinksPipesAndFoldersAreWrittenWithoutReplacingWhatTheyName) {
    // A link at the name is followed: its file gets the new content as a whole, and the link stays.
    std::ofstream(dir / "target") << "old";
    fs::create_symlink("target", dir / "shot.png");
    ASSERT_TRUE(OutputFile::writeWhole((dir / "shot.png").string(), "png"));
    EXPECT_TRUE(fs::is_symlink(dir / "shot.png"));
    EXPECT_EQ(slurp(dir / "target"), "png");
    EXPECT_EQ(names(), (std::vector<std::string>{"shot.png", "target"}));
    std::ofstream(dir / "target", std::ios::trunc) << "keep";

    // A link into /proc (as /dev/stdout is) names a file some process holds open: written in place,
    // after what it holds, and neither the link nor the file is replaced.
    const int held = ::open((dir / "held.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::write(held, "log\n", 4), 4);
    fs::create_symlink("/proc/self/fd/" + std::to_string(held), dir / "stdout");
    ASSERT_TRUE(OutputFile::writeWhole((dir / "stdout").string(), "report\n"));
    ASSERT_EQ(::write(held, "more\n", 5), 5);
    ::close(held);
    EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
    EXPECT_EQ(slurp(dir / "held.log"), "log\nreport\nmore\n");
    fs::remove(dir / "stdout");
    fs::remove(dir / "held.log");

    // A link planted where the temporary file would go is not written through.
    const std::string planted = (dir / "rec").string() + ".tmp-" + std::to_string(::getpid()) + "-0";
    fs::create_symlink(dir / "target", planted);
    ASSERT_TRUE(OutputFile::writeWhole((dir / "rec").string(), "recording"));
    EXPECT_EQ(slurp(dir / "target"), "keep");
    EXPECT_EQ(slurp(dir / "rec"), "recording");
    fs::remove(planted);

    // A folder is refused.
    fs::create_directory(dir / "folder");
    std::string why;
    EXPECT_FALSE(OutputFile::writeWhole((dir / "folder").string(), "x", &why));
    EXPECT_NE(why.find("is a folder"), std::string::npos) << why;

    // A pipe nobody reads is refused at once instead of waiting; one that is read is written in place.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(OutputFile::writeWhole((dir / "pipe").string(), "x", &why));
    EXPECT_NE(why.find("nobody reads it"), std::string::npos) << why;
    std::string heard;
    std::thread reader([&] { heard = slurp(dir / "pipe"); });
    bool written = false;
    for (int i = 0; i < 500 && !written; ++i) {
        written = OutputFile::writeWhole((dir / "pipe").string(), "through the pipe", &why);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!written) ::close(::open((dir / "pipe").c_str(), O_WRONLY));  // lets the reader go
    reader.join();
    EXPECT_TRUE(written) << why;
    EXPECT_EQ(heard, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

}  // namespace
