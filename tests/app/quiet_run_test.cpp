// A terminal run of the game binary prints only real problems; the rest is in the data folder's log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Output {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the game with stdout and stderr kept apart.
Output game(const std::string& args, const fs::path& scratch) {
    const fs::path err = scratch / "stderr.txt";
    const std::string cmd = std::string(PLUMTANGLE_BINARY) + " " + args + " 2>" + err.string();
    Output o;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    o.err = slurp(err);
    return o;
}

}  // namespace

TEST(QuietRun, DiagnosticsGoToTheLogAndVerboseCopiesThem) {
    const fs::path d = fs::temp_directory_path() / ("plumtangle-quiet-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    const std::string run = "--headless --frames 5 --data-dir " + (d / "data").string();

    const Output quiet = game(run, d);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "") << "nothing went wrong, so nothing is printed";
    const std::string firstLog = slurp(d / "data" / "plumtangle.log");
    EXPECT_NE(firstLog.find("log started "), std::string::npos) << firstLog;

    const Output verbose = game(run + " --verbose", d);
    EXPECT_EQ(verbose.status, 0);
    // Every line of this run's log, less its time stamp, was on the terminal as well.
    std::istringstream logLines(slurp(d / "data" / "plumtangle.log"));
    std::string l;
    std::getline(logLines, l);  // the date line
    int copied = 0;
    for (; std::getline(logLines, l); ++copied) EXPECT_NE(verbose.err.find(l.substr(10)), std::string::npos) << l;
    EXPECT_GT(copied, 0);
    EXPECT_EQ(slurp(d / "data" / "plumtangle.log.1"), firstLog) << "the previous run's log is kept";

    // A real problem reaches the terminal in plain words, and the log too.
    std::ofstream(d / "odd.toml") << "colour = \"plum\"\n";
    const Output warned = game(run + " --settings " + (d / "odd.toml").string(), d);
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.err.find("colour"), std::string::npos) << warned.err;
    EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
    EXPECT_NE(slurp(d / "data" / "plumtangle.log").find("warning: "), std::string::npos);
    fs::remove_all(d);
}
