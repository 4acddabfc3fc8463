// The settings file: every key has a type and a range, and a value outside them is refused with the file,
// line and key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "session/ProductInfo.h"
#include "session/Settings.h"

namespace fs = std::filesystem;

namespace {

struct Loaded {
    std::string error;
    Settings settings;
};

Loaded load(const std::string& toml) {
    const fs::path file = fs::temp_directory_path() / ("plumtangle-settings-" + std::to_string(::getpid()) + ".toml");
    std::ofstream(file) << "# settings\n" << toml << "\n";
    Loaded l;
    std::vector<std::string> warnings;
    l.error = Settings::load(file.string(), l.settings, warnings);
    fs::remove(file);
    return l;
}

}  // namespace

TEST(Settings, ValuesOutsideTheirTypeOrRangeAreRefused) {
    const struct {
        const char* toml;
        const char* key;  // nullptr: accepted
    } cases[] = {
        {"adFillRate = nan", "adFillRate"},
        {"adFillRate = 1.5", "adFillRate"},
        {"videoAdFillRate = -0.1", "videoAdFillRate"},
        {"adLoadLatency = nan", "adLoadLatency"},
        {"adLoadLatency = inf", "adLoadLatency"},
        {"videoAdLoadLatency = -5", "videoAdLoadLatency"},
        {"videoAdLoadLatency = 1e300", "videoAdLoadLatency"},
        {"adLoadLatency = \"1\"", "adLoadLatency"},
        {"videoAdsTestMode = 1", "videoAdsTestMode"},
        {"videoAdsTestMode = \"true\"", "videoAdsTestMode"},
        {"reducedMotion = 1", "reducedMotion"},
        {"checkWakeUps = \"yes\"", "checkWakeUps"},
        {"webSiteURL = 5", "webSiteURL"},
        {"adFillRate = 0\nvideoAdFillRate = 1\nadLoadLatency = 0\nvideoAdLoadLatency = 60", nullptr},
        {"adLoadLatency = 2\nvideoAdsTestMode = false", nullptr},
    };
    for (const auto& c : cases) {
        const Loaded l = load(c.toml);
        // A null key marks text that must load without an error. Among these are the ends of the
        // ranges: 0 and 1 for the two fill rates, 0 and 60 for the latencies.
        if (!c.key) {
            EXPECT_EQ(l.error, "") << c.toml;
            continue;
        }
        // The value sits on the file's second line, after the comment.
        EXPECT_NE(l.error.find(".toml:2: key '" + std::string(c.key) + "'"), std::string::npos) << c.toml << ": " << l.error;
    }
    // 2 and 0.25 have exact float values, so plain equality is enough below.
    const Loaded ok = load("adLoadLatency = 2\nvideoAdsTestMode = false\nadFillRate = 0.25\nreducedMotion = true");
    EXPECT_EQ(ok.settings.adLoadLatency, 2.0f);
    EXPECT_TRUE(ok.settings.reducedMotion);
    EXPECT_FALSE(ok.settings.videoAdsTestMode);
    EXPECT_EQ(ok.settings.adFillRate, 0.25f);
}

// The most recently built engine supplies the current settings, and when it goes the one before it
// takes over again. ProductInfo follows that switch at each read: it shows the URL of a, then the
// default inside the block, then that of a again.
TEST(Settings, EachEngineHasItsOwnAndProductInfoReadsTheCurrentOnes) {
    const Settings defaults;
    engine::Engine a;
    Settings::current().RateMeUrl = "https://a.example/rate";
    EXPECT_EQ(ProductInfo::RateMeUrl.str(), "https://a.example/rate");
    {
        engine::Engine b;
        EXPECT_EQ(Settings::current().RateMeUrl, defaults.RateMeUrl);
        EXPECT_EQ("at " + ProductInfo::RateMeUrl, "at " + defaults.RateMeUrl);
        // Written while b is current, so it must be gone after the block.
        Settings::current().MoreGamesUrl = "https://b.example/more";
        EXPECT_FALSE(ProductInfo::MoreGamesUrl.empty());
    }
    EXPECT_EQ(&Settings::current(), &a.state<Settings>());
    EXPECT_EQ(ProductInfo::RateMeUrl.str(), "https://a.example/rate");
    EXPECT_TRUE(ProductInfo::MoreGamesUrl.empty());
}
