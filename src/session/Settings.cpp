/*
 * Turns TOML text into a Settings object, checking each known key on the way. load() fetches the
 * file's bytes and hands them to parse(), which builds a map from key name to setter and runs the
 * matching setter for every top-level entry. A setter checks type and range before it writes its
 * field, and its error text travels back as the return value. An empty return means success, so
 * callers must test the string.
 */
#include "session/Settings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <cstdint>
#include <functional>
#include <map>
#include <toml++/toml.h>

#include "platform/core/Engine.h"
#include "platform/storage/Files.h"

namespace {

std::string where(const std::string& path, const toml::source_region& r, const std::string& key) {
    return path + ":" + std::to_string(r.begin.line) + ": key '" + key + "'";
}

}  // namespace

// The reference points into the active engine's state, so each engine sees its own values.
Settings& Settings::current() { return engine::Engine::active().state<Settings>(); }

std::string Settings::load(const std::string& path, Settings& s, std::vector<std::string>& warnings) {
    // Read as every outside file is: a FIFO or a device in its place is refused at once, a huge file unread.
    std::string why;
    const auto bytes = engine::Files::readAll(path, &why, kMaxFileBytes);
    if (!bytes) return why;
    return parse(std::string(bytes->begin(), bytes->end()), path, s, warnings);
}

std::string Settings::parse(const std::string& source, const std::string& path, Settings& s,
                            std::vector<std::string>& warnings) {
    toml::table table;
    try {
        // Parsing finishes before any setter runs, so a syntax error leaves `s` as it was.
        table = toml::parse(source, path);
    } catch (const toml::parse_error& e) {
        return path + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    }
    // Every key has a type and a range; a value outside them names the file, line and key and stops the start.
    // The setter returns what is wrong with the value, or "" once it is stored.
    using Setter = std::function<std::string(const toml::node&)>;
    // These factories build setters that hold the field by reference, so a setter must not outlive
    // `s`; the map that owns them is local to this call.
    auto text = [](std::string& field) -> Setter {
        return [&field](const toml::node& n) -> std::string {
            if (!n.is_string()) return "must be text in quotes";
            field = *n.value<std::string>();
            return {};
        };
    };
    auto flag = [](bool& field) -> Setter {
        return [&field](const toml::node& n) -> std::string {
            if (!n.is_boolean()) return "must be true or false";
            field = *n.value<bool>();
            return {};
        };
    };
    // A number (whole or not) in [lo, hi]; NaN and the infinities fall outside every range.
    auto number = [](float& field, double lo, double hi, const char* what) -> Setter {
        return [&field, lo, hi, what](const toml::node& n) -> std::string {
            // Whole numbers are accepted too: adLoadLatency = 2 is stored as 2.0f.
            const std::optional<double> v = n.is_number() ? n.value<double>() : std::nullopt;
            if (!v || !std::isfinite(*v) || *v < lo || *v > hi) {
                std::ostringstream m;
                m << "must be " << what << " from " << lo << " to " << hi;
                return m.str();
            }
            field = float(*v);
            return {};
        };
    };
    auto whole = [](int& field, int lo, int hi) -> Setter {
        return [&field, lo, hi](const toml::node& n) -> std::string {
            // value_exact does no conversion, so 60.0 is refused where 60 passes. The range is
            // checked on the 64-bit value, before the cast to int could cut it down.
            const auto v = n.value_exact<int64_t>();
            if (!v || *v < lo || *v > hi)
                return "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
            field = int(*v);
            return {};
        };
    };
    auto choice = [](std::string& field, std::vector<std::string> allowed) -> Setter {
        // `allowed` is copied into the setter because the factory's parameter is gone by the time
        // the setter runs. The match is exact, so "GPU" is refused.
        return [&field, allowed](const toml::node& n) -> std::string {
            const auto v = n.value_exact<std::string>();
            if (v && std::find(allowed.begin(), allowed.end(), *v) != allowed.end()) {
                field = *v;
                return {};
            }
            std::string list;
            // Opens the first name with a quote and later ones with a comma first, giving "auto",
            // "gpu", "software" for the renderer.
            for (const auto& a : allowed) list += (list.empty() ? "\"" : ", \"") + a + "\"";
            return "must be one of " + list;
        };
    };
    constexpr double kMaxLatency = 60;  // seconds; an advert that takes longer is as good as none
    // The names must match the file's keys letter for letter. A new setting needs an entry here,
    // or its key is reported as unknown and the default stays.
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
        {"videoAdsTestMode", flag(s.videoAdsTestMode)},
        {"BundleIdentifier", text(s.BundleIdentifier)},
        {"BundleVersion", text(s.BundleVersion)},
        {"BundleVersionCode", text(s.BundleVersionCode)},
        {"adLoadLatency", number(s.adLoadLatency, 0, kMaxLatency, "a number of seconds")},
        {"adFillRate", number(s.adFillRate, 0, 1, "a share")},
        {"videoAdLoadLatency", number(s.videoAdLoadLatency, 0, kMaxLatency, "a number of seconds")},
        {"videoAdFillRate", number(s.videoAdFillRate, 0, 1, "a share")},
        {"maxFps", whole(s.maxFps, 0, 1000)},
        {"renderer", choice(s.renderer, {"auto", "gpu", "software"})},
        {"reducedMotion", flag(s.reducedMotion)},
        {"checkWakeUps", flag(s.checkWakeUps)},
    };
    // Only top-level entries are visited. A [section] arrives as one entry holding a table, so an
    // unknown section gives a single warning and its contents are not looked at.
    for (auto&& [k, node] : table) {
        const std::string key(k.str());
        auto it = keys.find(key);
        if (it == keys.end()) {
            warnings.push_back(where(path, node.source(), key) + " is not a known setting and was ignored");
            continue;
        }
        // The first bad value ends the loop, but fields set by earlier entries keep their new
        // values, so `s` may be partly filled after an error. A message reads like "game.toml:7:
        // key 'maxFps' must be a whole number from 0 to 1000".
        if (const std::string wrong = it->second(node); !wrong.empty()) return where(path, node.source(), key) + " " + wrong;
    }
    return {};
}
