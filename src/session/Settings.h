#pragma once
// Build settings: addresses and identifiers, read from an optional TOML file of flat top-level keys.
// Defaults live here; this is the one place that reads the settings file.
#include <string>
#include <vector>

struct Settings {
    std::string RateMeUrl = "https://plumtangle.example/store/plumtangle";
    std::string MoreGamesUrl = "";
    std::string privacyPolicyUrl = "https://plumtangle.example/privacy";
    std::string webSiteURL = "";  // geolocation look-up; empty means the look-up answers empty at once
    std::string adsAppId = "plumtangle-test-app";
    std::string bannerID = "test-banner";
    std::string interstitialID = "test-interstitial";
    std::string rewardedVideoID = "test-rewarded";
    std::string videoAdsId = "plumtangle-test-video";
    bool videoAdsTestMode = true;
    std::string BundleIdentifier = "org.plumtangle.game";
    std::string BundleVersion = "1.0";
    std::string BundleVersionCode = "1";
    // The desktop advert layers: seconds before a requested advert is ready, and the share of
    // requests that get one (0..1).
    float adLoadLatency = 1.0f;
    float adFillRate = 1.0f;
    float videoAdLoadLatency = 1.0f;
    float videoAdFillRate = 1.0f;
    // The window: at most this many frames a second (0: the display's refresh rate, 60 when unknown;
    // 0..1000), and the renderer, "auto" (the GPU unless its GL runs on the CPU), "gpu" or "software".
    int maxFps = 0;
    std::string renderer = "auto";
    // Pictures hold still (no shakes, pulses or flying popups) until the player's own switch says otherwise.
    bool reducedMotion = false;
    // Headless: the frames a window would sleep through run anyway, and one that draws something new
    // is an error of the run (a behaviour that did not ask to be woken). For the tests and maintainers.
    bool checkWakeUps = false;

    // The settings of the current run, which its engine keeps (one per engine, defaults until loaded).
    static Settings& current();
    // Reads `path` over the defaults. Returns an empty string on success, else a message naming the
    // file, the line and the key. Unknown keys are reported in `warnings` and otherwise ignored.
    // Only a regular file of at most kMaxFileBytes is read.
    static std::string load(const std::string& path, Settings& into, std::vector<std::string>& warnings);
    // The same for settings text that comes from elsewhere (a recording); `path` names it in messages.
    static std::string parse(const std::string& text, const std::string& path, Settings& into,
                             std::vector<std::string>& warnings);
    static constexpr size_t kMaxFileBytes = 1u << 20;
};
