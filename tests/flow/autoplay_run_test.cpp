// The whole level flow end to end: the built-in player plays level 1 in the game binary until the
// result panel's buttons appear, and the run ends by itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "levels/FileUtils.h"
#include "platform/storage/Files.h"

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
    const nlohmann::json json = nlohmann::json::parse(in);
    // Ended by itself, long before the time limit of the run: 71 s of play and the panel's reveal.
    EXPECT_LT(json.at("frames").get<long long>(), 600LL * 60);
    ASSERT_FALSE(json.at("plays").empty()) << json;
    const nlohmann::json& play = json["plays"][0];
    EXPECT_EQ(play.at("level"), 1);
    const int score = play.at("score"), target = play.at("target"), stars = play.at("stars");
    const std::string outcome = play.at("outcome");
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
