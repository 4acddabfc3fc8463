// The whole game, started as a player starts it and played by the built-in player through the
// screens' own buttons: consent, loading, menu, level list, two levels, and the progress kept.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/GameProcess.h"
#include "../support/LoopbackServer.h"

namespace fs = std::filesystem;

namespace {

using game_process::run;

struct Play {
    int level;
    std::string outcome;
};

std::vector<Play> plays(const fs::path& report) {
    std::ifstream f(report);
    const nlohmann::json json = nlohmann::json::parse(f);
    std::vector<Play> out;
    for (const auto& p : json.at("plays"))
        out.push_back({p.at("level").get<int>(), p.at("outcome").get<std::string>()});
    return out;
}

}  // namespace

TEST(AutoplayRun, FromTheFirstSceneThroughTheMenuIntoTwoLevelsAndBackNextTime) {
    const fs::path dir = fs::temp_directory_path() / ("plumtangle-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A player in the consent region: the first run is asked (the built-in player answers), the
    // second finds the answer stored and never looks the country up again.
    LoopbackServer geo;
    const fs::path settings = dir / "settings.toml";
    // The frames a window would sleep through run too, and one that draws something new fails the run.
    std::ofstream(settings) << "webSiteURL = \"" << geo.url("/de") << "\"\ncheckWakeUps = true\n";
    const std::string common = "--headless --autoplay --seconds 300 --settings " + settings.string() +
                               " --data-dir " + (dir / "data").string();

    int status = -1;
    std::string log = run(common + " --report " + (dir / "first.json").string(), status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(geo.hits("/de"), 1);
    const auto first = plays(dir / "first.json");
    ASSERT_EQ(first.size(), 2u) << log;
    EXPECT_EQ(first[0].level, 1);
    EXPECT_EQ(first[1].level, first[0].outcome == "won" ? 2 : 1);

    log = run(common + " --report " + (dir / "second.json").string(), status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(geo.hits("/de"), 1) << "settled last time: no second look-up";
    const auto second = plays(dir / "second.json");
    ASSERT_EQ(second.size(), 2u) << log;
    // The list opens with the progress of the first run: its highest open level comes first.
    int unlocked = 1;
    for (const Play& p : first)
        if (p.outcome == "won") unlocked = std::max(unlocked, p.level + 1);
    EXPECT_EQ(second[0].level, unlocked);
    EXPECT_GE(unlocked, 2);
    fs::remove_all(dir);
}
