/*
 * Keeps one record per play in the active engine's list and renders that list as indented JSON.
 * begin() appends a record and current() hands back the newest one to be updated. toJson() reads
 * the list without changing it, so it can be called at any moment.
 */
#include "levels/PlayReport.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

std::vector<PlayRecord>& PlayReport::ofThisRun() { return engine::Engine::active().state<PlayReport>().plays_; }

const std::vector<PlayRecord>& PlayReport::plays() { return ofThisRun(); }

PlayRecord& PlayReport::begin(int level, int target) {
    std::vector<PlayRecord>& plays = ofThisRun();
    plays.push_back({});
    plays.back().level = level;
    plays.back().target = target;
    // The reference points into the vector, so the next begin() may move the record and leave it
    // dangling.
    return plays.back();
}

PlayRecord* PlayReport::current() {
    std::vector<PlayRecord>& plays = ofThisRun();
    return plays.empty() ? nullptr : &plays.back();
}

std::string PlayReport::toJson(long long frames, double wallSeconds) { return toJson(ofThisRun(), frames, wallSeconds); }

std::string PlayReport::toJson(const std::vector<PlayRecord>& plays_, long long frames, double wallSeconds) {
    // Ordered, so the report reads frames, time, then each play's fields in the order a person scans them.
    nlohmann::ordered_json report;
    report["frames"] = frames;
    // Rounds to milliseconds: 12.34567 becomes 12346 and then 12.346.
    report["wall_seconds"] = std::round(wallSeconds * 1000) / 1000;
    // Set to an array first, so a run without plays gives [] and not null.
    nlohmann::ordered_json& plays = report["plays"] = nlohmann::ordered_json::array();
    for (const PlayRecord& p : plays_) {
        plays.push_back({{"level", p.level},
                         {"score", p.score},
                         {"target", p.target},
                         {"stars", p.stars},
                         {"chains", p.chains},
                         {"longest_chain", p.longestChain},
                         {"powers", p.powersFired},
                         {"thawed", p.tilesThawed},
                         {"extra_seconds", p.extraSeconds},
                         {"outcome", p.outcome}});
    }
    return report.dump(2) + "\n";
}
