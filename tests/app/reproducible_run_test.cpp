// Headless runs repeat exactly: the same command line gives the same report however long the web look-up
// takes and however busy the machine is, with several runs side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../support/GameProcess.h"
#include "../support/LoopbackServer.h"

namespace fs = std::filesystem;
using game_process::readFile;
using game_process::scratch;

TEST(ReproducibleRun, FourRunsSideBySideGiveTheSameReport) {
    LoopbackServer server;
    const fs::path dir = scratch("repro");
    // The look-up answers a tenth of a second late, one connection at a time: the runs wait on each other.
    // The frames a window would sleep through are checked as well (the client polls while it waits).
    const fs::path settings = dir / "settings.toml";
    std::ofstream(settings) << "webSiteURL = \"" << server.url("/late-us") << "\"\ncheckWakeUps = true\n";
    std::vector<std::unique_ptr<game_process::Running>> runs;
    for (int i = 0; i < 4; ++i) {
        const fs::path d = dir / ("run" + std::to_string(i));
        runs.push_back(std::make_unique<game_process::Running>(
            "--headless --autoplay --seed 3 --seconds 100 --settings " + settings.string() + " --data-dir " +
            (d / "data").string() + " --report " + (d / "report.json").string()));
    }
    std::vector<std::string> reports;
    for (int i = 0; i < 4; ++i) {
        const auto r = runs[size_t(i)]->finish();
        ASSERT_EQ(r.status, 0) << r.output;
        // Wall time is the one figure allowed to differ.
        const std::string report = readFile(dir / ("run" + std::to_string(i)) / "report.json");
        reports.push_back(std::regex_replace(report, std::regex("\"wall_seconds\": [0-9.]+"), "\"wall_seconds\": _"));
    }
    EXPECT_EQ(server.hits("/late-us"), 4);
    EXPECT_NE(reports[0].find("\"plays\": [\n"), std::string::npos) << "a level was played: " << reports[0];
    for (int i = 1; i < 4; ++i) EXPECT_EQ(reports[size_t(i)], reports[0]) << "run " << i;
}
