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

namespace {

struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

Csv readCsv(const fs::path& file) {
    Csv out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string c; std::getline(ss, c, ',');) f.push_back(c);
        (out.header.empty() ? out.header : out.rows.emplace_back()) = f;
    }
    return out;
}

// Runs scripts/balance with these options into a fresh folder, which it returns.
fs::path runBalance(const std::string& options, const std::string& name) {
    const fs::path script = fs::path(PLUMTANGLE_FIXTURES) / ".." / ".." / "scripts" / "balance";
    const fs::path out = fs::temp_directory_path() / ("plumtangle-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string cmd = "python3 " + script.string() + " " + options + " --jobs 4 --binary " +
                            std::string(PLUMTANGLE_BINARY) + " --out " + out.string() + " > /dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << cmd;
    return out;
}

}  // namespace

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

// The novice plays the first levels as a new player did in a window (one chain every 2.4 s or so,
// mostly chains of up to five): levels 1 and 3 won with some margin, level 2 a close call around its
// target (people scored 1620 and 2520 of 1500, 1360 and 1700 of 1600, 2530 of 1700).
TEST(BalanceScript, TheNovicePlaysTheFirstLevelsAsANewPlayerDoes) {
    const fs::path out = runBalance("--levels 1-3 --seeds 6 --skills novice", "novice");
    const Csv csv = readCsv(out / "balance.csv");
    ASSERT_EQ(csv.rows.size(), 18u);
    struct Band {
        int wonAtLeast;
        double lowRatio, highRatio;
    };
    const Band bands[] = {{5, 1.0, 1.8}, {2, 0.85, 1.5}, {5, 1.0, 1.8}};
    for (int level = 1; level <= 3; ++level) {
        int won = 0, chains = 0;
        double ratio = 0;
        for (const auto& r : csv.rows)
            if (std::stoi(r[0]) == level) {
                won += std::stoi(r[6]);
                ratio += std::stod(r[3]) / std::stod(r[4]) / 6;
                chains += std::stoi(r[7]);
            }
        const Band& b = bands[level - 1];
        EXPECT_GE(won, b.wonAtLeast) << "level " << level;
        EXPECT_GE(ratio, b.lowRatio) << "level " << level;
        EXPECT_LE(ratio, b.highRatio) << "level " << level;
        // Level 1 lasts 73 s, each next one 2 s longer: a chain about every 2 to 3 s.
        const double seconds = 73 + 2 * (level - 1);
        EXPECT_GE(chains / 6.0, seconds / 3.2) << "level " << level;
        EXPECT_LE(chains / 6.0, seconds / 1.8 + 8) << "level " << level;
    }
    fs::remove_all(out);
}

// --until-width doubles the plays of a level and skill until its 95 % win-rate interval is narrower than
// asked, or --max-seeds is reached; the seeds played are 1..N with no gaps, and the per-level table says
// how many there were.
TEST(BalanceScript, UntilWidthPlaysMoreSeedsWhereTheWinRateIsUnsure) {
    const fs::path out = runBalance("--levels 1-2 --seeds 2 --skills novice,expert --until-width 0.3 --max-seeds 16",
                                    "width");
    const Csv plays = readCsv(out / "balance.csv"), levels = readCsv(out / "balance-levels.csv");
    ASSERT_EQ(levels.header, (std::vector<std::string>{"level", "skill", "plays", "wins", "win_rate", "win_low",
                                                       "win_high", "score_ratio", "score_ratio_sd", "flag"}));
    ASSERT_EQ(levels.rows.size(), 4u);
    for (const auto& l : levels.rows) {
        const int n = std::stoi(l[2]);
        EXPECT_TRUE(n == 2 || n == 4 || n == 8 || n == 16) << n;
        EXPECT_TRUE(std::stod(l[6]) - std::stod(l[5]) < 0.3 || n == 16) << l[0] << " " << l[1];
        std::vector<int> seeds;
        for (const auto& r : plays.rows)
            if (r[0] == l[0] && r[1] == l[1]) seeds.push_back(std::stoi(r[2]));
        ASSERT_EQ(int(seeds.size()), n);
        for (int k = 0; k < n; ++k) EXPECT_EQ(seeds[size_t(k)], k + 1);
        EXPECT_EQ(std::stoi(l[3]), [&] {
            int w = 0;
            for (const auto& r : plays.rows) w += (r[0] == l[0] && r[1] == l[1]) ? std::stoi(r[6]) : 0;
            return w;
        }());
    }
    fs::remove_all(out);
}
