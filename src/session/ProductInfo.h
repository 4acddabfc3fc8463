/*
 * Gathers the product's fixed texts and its build settings as static constants. The fixed texts
 * are plain strings, while each SettingText holds a pointer to a Settings member and looks the
 * value up at every read. Reading one therefore goes through Settings::current() and needs an
 * active engine.
 */
#pragma once
#include <array>
#include <string>

#include "session/SettingText.h"

// The product's name, texts and the build settings the ads, rate, share and reminder code reads.
// The settings members read the current run's settings where they are used, so they hold the
// settings file's values however early the class is first touched.
class ProductInfo {
public:
    static inline const std::string gameName = "Plumtangle";
    // The constexpr constructor stores just a member pointer, so this constant is ready before any
    // dynamic initialisation and touches no settings until it is read.
    static inline const SettingText BundleIdentifier{&Settings::BundleIdentifier};
    static inline const SettingText RateMeUrl{&Settings::RateMeUrl};
    static inline const SettingText MoreGamesUrl{&Settings::MoreGamesUrl};
    static inline const SettingText BundleVersion{&Settings::BundleVersion};
    static inline const SettingText BundleVersionCode{&Settings::BundleVersionCode};
    static inline const SettingText adsAppId{&Settings::adsAppId};
    static inline const SettingText bannerID{&Settings::bannerID};
    static inline const SettingText interstitialID{&Settings::interstitialID};
    static inline const SettingText rewardedVideoID{&Settings::rewardedVideoID};
    static inline const std::string nativeExpressID = "";
    static inline const SettingText videoAdsId{&Settings::videoAdsId};
    static inline const std::string privacyPolicyUrl = "";
    // Ends in a line break and a space, so text appended to it starts on a new line.
    static inline const std::string shareGameText = "Free Download\n ";
    static inline const std::string rateGameText = "Please rate to give us your valuable feedback!";
    static inline const std::string spinUnlockedText = "Spin Available!";
    // Commas separate the five entries; neighbouring literals without a comma join into one, as in
    // the last two. The points and limits are plain wording and don't follow the game's rules if
    // those change.
    static inline const std::array<std::string, 5> tutorialText = {
        "Link items of the same color & pattern.\n(minimum 3 items)",
        "Items can be linked in vertical, horizontal & diagonal position.",
        "In each level you're given a target to complete in given time. Link items, get points & complete levels.",
        "If you want to get 3 stars in each level then always score higher than given target.\nIf you link 2 items "
        "of same color you'll get -5 points for each item, so always link more than two.\nIf you link 3-5 items of "
        "same color you'll get 10 points for each item.\nIf you link 6 or more items of same color then you'll get "
        "20 points for each item.",
        "Time is the bigger factor for each level to complete so use it wisely.\nMake bigger combinations to get "
        "quick scores, as bigger the combination' higher the score you'll get.\nYou can always get extra time by "
        "watching a short video, but remember you can only get it twice in each level.",
    };
};
