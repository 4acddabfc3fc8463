// Serving many runs from one loaded program: each line runs in a fresh copy, answered in order.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/RunServer.h"

namespace {

namespace fs = std::filesystem;

int runsSoFar = 0;  // in a copy, the runs of the copy's own making: always none before its run

// Writes what it was given and how many runs this copy saw, and ends as its first argument says.
int fakeRun(int argc, char** argv) {
    ++runsSoFar;
    for (int i = 0; i < argc; ++i) std::printf("%s%s", i ? " " : "", argv[i]);
    std::printf(" | run %d\n", runsSoFar);
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "abort") std::abort();
    return how == "fail" ? 3 : 0;
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(RunServer, RunsEachLineInAFreshCopyAndAnswersItsStatus) {
    const fs::path dir = fs::temp_directory_path() / ("plumtangle-serve-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string(), c = (dir / "c.txt").string();
    // A FIFO would block the server's open for good, and a NUL byte would cut an argument short.
    const std::string fifo = (dir / "out.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    using namespace std::string_literals;
    const std::string input = a + "\tok\t--level\t7\n" + b + "\tfail\n" + "\tok\n" + "/nonexistent-folder/x\tok\n" + c +
                              "\tabort\n" + fifo + "\tok\n" + b + "\tok\t--level\0\t8\n"s + a +
                              "\tok\tagain";  // the last line has no line break
    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(in && out);
    EXPECT_EQ(serveRuns(in, out, "plumtangle", fakeRun), 0);
    std::fclose(in);

    std::rewind(out);
    std::string answers;
    for (int ch; (ch = std::fgetc(out)) != EOF;) answers += char(ch);
    std::fclose(out);
    EXPECT_EQ(answers, "0\n3\nerror: no output file\n"
                       "error: cannot write /nonexistent-folder/x: No such file or directory\n" +
                           std::to_string(128 + SIGABRT) + "\nerror: cannot write " + fifo +
                           ": not a regular file\nerror: a NUL byte in the line\n0\n");
    // Each run got the program's name and its own arguments, in a copy that had run nothing before;
    // a later run into the same file replaces what was there.
    EXPECT_EQ(slurp(a), "plumtangle ok again | run 1\n");
    EXPECT_EQ(slurp(b), "plumtangle fail | run 1\n");
    EXPECT_EQ(runsSoFar, 0);  // and nothing of theirs came back into this process
    fs::remove_all(dir);
}

TEST(RunServer, TheOptionStandsAlone) {
    RunOptions options;
    std::ostringstream out, err;
    const char* alone[] = {"plumtangle", "--serve-runs"};
    EXPECT_EQ(CommandLine::parse(2, alone, options, out, err), -1);
    EXPECT_TRUE(options.serveRuns);
    const char* mixed[] = {"plumtangle", "--serve-runs", "--seed", "3"};
    EXPECT_EQ(CommandLine::parse(4, mixed, options, out, err), 2);
    EXPECT_NE(err.str().find("--serve-runs"), std::string::npos);
}
