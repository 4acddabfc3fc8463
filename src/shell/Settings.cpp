/*
 * Reads a TOML file into a settings object. A table maps each known key to a setter that checks
 * the value's type and writes straight into the object; range checks follow once all keys are in.
 * Unknown keys only add a warning, while a syntax error, a wrong type or a bad range ends the load
 * with a message.
 */
#include "shell/Settings.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <toml++/toml.h>

namespace {

// Gives for example "a.toml:12: key 'maxFps'", for messages about a single key.
std::string where(const std::string& path, const toml::source_region& r, const std::string& key) {
    return path + ":" + std::to_string(r.begin.line) + ": key '" + key + "'";
}

}  // namespace

// One shared object, built on first use; loading changes it only when it is the one passed in.
Settings& Settings::current() {
    static Settings s;
    return s;
}

// Returns an empty string on success, else the error. Keys absent from the file keep the values
// the object already had. After an error past the parsing stage the object may be partly changed,
// since earlier keys have already been written.
std::string Settings::load(const std::string& path, Settings& s, std::vector<std::string>& warnings) {
    toml::table table;
    try {
        // A file that cannot be opened also arrives as a parse_error, so both cases give a
        // message.
        table = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        return path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    }
    using Setter = std::function<bool(const toml::node&)>;
    // The returned setter keeps a reference to the field, not a copy, so it is only valid while
    // the settings object lives.
    auto text = [](std::string& field) -> Setter {
        return [&field](const toml::node& n) {
            if (auto v = n.value<std::string>()) return field = *v, true;
            return false;
        };
    };
    // Reading as double also accepts whole numbers, so both 1 and 1.0 work.
    auto number = [](float& field) -> Setter {
        return [&field](const toml::node& n) {
            if (auto v = n.value<double>()) return field = float(*v), true;
            return false;
        };
    };
    // Only a TOML integer passes, so 60.0 is refused. Clamping before the narrowing keeps a huge
    // value from wrapping into a valid one: 5000000000 becomes INT32_MAX, which the maxFps check
    // then rejects.
    auto whole = [](int& field) -> Setter {
        return [&field](const toml::node& n) {
            if (auto v = n.value_exact<int64_t>()) return field = int(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX)), true;
            return false;
        };
    };
    const std::map<std::string, Setter> keys = {
        {"RateMeUrl", text(s.RateMeUrl)},
        {"MoreGamesUrl", text(s.MoreGamesUrl)},
        {"privacyPolicyUrl", text(s.privacyPolicyUrl)},
        {"webSiteURL", text(s.webSiteURL)},
        {"adsAppId", text(s.adsAppId)},
        {"bannerID", text(s.bannerID)},
        {"interstitialID", text(s.interstitialID)},
        {"rewardedVideoID", text(s.rewardedVideoID)},
        {"videoAdsId", text(s.videoAdsId)},
        {"videoAdsTestMode",
         [&s](const toml::node& n) {
             if (auto v = n.value<bool>()) return s.videoAdsTestMode = *v, true;
             return false;
         }},
        {"BundleIdentifier", text(s.BundleIdentifier)},
        {"BundleVersion", text(s.BundleVersion)},
        {"BundleVersionCode", text(s.BundleVersionCode)},
        {"adLoadLatency", number(s.adLoadLatency)},
        {"adFillRate", number(s.adFillRate)},
        {"videoAdLoadLatency", number(s.videoAdLoadLatency)},
        {"videoAdFillRate", number(s.videoAdFillRate)},
        {"maxFps", whole(s.maxFps)},
        {"renderer", text(s.renderer)},
    };
    for (auto&& [k, node] : table) {
        const std::string key(k.str());
        auto it = keys.find(key);
        if (it == keys.end()) {
            warnings.push_back(where(path, node.source(), key) + " is not a known setting and was ignored");
            continue;
        }
        if (!it->second(node)) return where(path, node.source(), key) + " has a value of the wrong type";
    }
    // These checks look at the final values, so a bad one already in the object is reported even
    // when the file does not mention it.
    for (float* f : {&s.adFillRate, &s.videoAdFillRate})
        if (*f < 0 || *f > 1) return path + ": fill rates must lie between 0 and 1";
    if (s.maxFps < 0 || s.maxFps > 1000) return path + ": maxFps must lie between 0 and 1000";
    if (s.renderer != "auto" && s.renderer != "gpu" && s.renderer != "software")
        return path + ": renderer must be \"auto\", \"gpu\" or \"software\"";
    return {};
}
