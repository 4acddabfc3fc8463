// scripts/balance on a small range: one CSV row per play with the report's figures, and a page with
// its three charts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(BalanceScript, PlaysEachLevelSkillAndSeedIntoTheCsvAndCharts) {
    const fs::path script = fs::path(PLUMTANGLE_FIXTURES) / ".." / ".." / "scripts" / "balance";
    // The process id keeps two runs at once from sharing a folder, and clearing it first drops
    // files left by an earlier process with the same id.
    const fs::path out = fs::temp_directory_path() / ("plumtangle-balance-" + std::to_string(::getpid()));
    fs::remove_all(out);
    // Two levels, two skills and two seeds give 2 x 2 x 2 = 8 plays. The script's output is thrown
    // away, so only its exit status and the files it writes tell how it went.
    const std::string cmd = "python3 " + script.string() + " --levels 1-2 --seeds 2 --skills novice,expert --jobs 4 --binary " +
                            std::string(PLUMTANGLE_BINARY) + " --out " + out.string() + " > /dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;

    std::ifstream csv(out / "balance.csv");
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    // getline removes only the newline, so the trailing \r shows that rows end in CRLF.
    EXPECT_EQ(line, "level,skill,seed,score,target,stars,won,chains,longest_chain,extra_seconds\r");
    std::vector<std::string> keys;
    while (std::getline(csv, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, ',');) f.push_back(c);
        ASSERT_EQ(f.size(), 10u) << line;
        keys.push_back(f[0] + " " + f[1] + " " + f[2]);
        const int score = std::stoi(f[3]), target = std::stoi(f[4]), stars = std::stoi(f[5]), won = std::stoi(f[6]);
        EXPECT_EQ(won, score >= target ? 1 : 0) << line;
        EXPECT_EQ(stars > 0, won == 1) << line;
        EXPECT_EQ(target, f[0] == "1" ? 1500 : 1600) << line;
        EXPECT_GT(std::stoi(f[7]), 0) << line;
    }
    // This compares order as well as content: four jobs may finish in any order, yet the rows must
    // go by level, then by skill as listed on the command line, then by seed.
    EXPECT_EQ(keys, (std::vector<std::string>{"1 novice 1", "1 novice 2", "1 expert 1", "1 expert 2", "2 novice 1",
                                              "2 novice 2", "2 expert 1", "2 expert 2"}));

    std::ifstream page(out / "balance.html");
    std::stringstream html;
    html << page.rdbuf();
    size_t charts = 0;
    // Stepping one past each hit keeps find from returning the same tag for ever.
    for (size_t at = 0; (at = html.str().find("<svg", at)) != std::string::npos; ++at) ++charts;
    EXPECT_EQ(charts, 3u);
    EXPECT_NE(html.str().find("Levels that break the curve"), std::string::npos);
    fs::remove_all(out);
}
