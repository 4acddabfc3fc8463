// The whole level flow end to end: the built-in player plays level 1 in the game binary until the
// result panel's buttons appear, and the run ends by itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "levels/FileUtils.h"
#include "platform/storage/files.h"

namespace fs = std::filesystem;

TEST(AutoplayRun, PlaysLevelOneToTheResultButtonsAndRecordsIt) {
    const fs::path dir = fs::temp_directory_path() / ("plumtangle-flow-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path report = dir / "r.json";
    const std::string cmd = std::string(PLUMTANGLE_BINARY) + " --headless --seed 3 --data-dir " + dir.string() +
                            " --scene Play --level 1 --autoplay --seconds 600 --report " + report.string() +
                            " >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);

    std::ifstream in(report);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(json, m, std::regex(R"re("frames": (\d+))re")));
    // Ended by itself, long before the time limit of the run: 71 s of play and the panel's reveal.
    EXPECT_LT(std::stoll(m[1]), 600LL * 60);
    ASSERT_TRUE(std::regex_search(
        json, m,
        std::regex(R"re("level": 1, "score": (\d+), "target": (\d+), "stars": (\d+), .*"outcome": "(\w+)")re")));
    const int score = std::stoi(m[1]), target = std::stoi(m[2]), stars = std::stoi(m[3]);
    const std::string outcome = m[4];
    ASSERT_TRUE(outcome == "won" || outcome == "lost") << json;
    if (outcome == "won") {
        EXPECT_GE(score, target);
        EXPECT_EQ(stars, score < target + 50 ? 1 : score < target + 100 ? 2 : 3);
        const std::string before = engine::Files::dataFolder();
        engine::Files::setDataFolder(dir.string());
        FileUtils file;
        file.path = FileUtils::LevelFilePath();
        auto maps = file.load();
        engine::Files::setDataFolder(before);
        ASSERT_TRUE(maps);
        EXPECT_EQ((*maps)[0]->Stars, stars);
        EXPECT_EQ((*maps)[0]->HightScore, score);
        EXPECT_FALSE((*maps)[1]->Locked);
    } else {
        EXPECT_LT(score, target);
    }
    fs::remove_all(dir);
}
