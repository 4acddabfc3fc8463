#include "levels/PlayReport.h"

#include <cstdio>

#include "platform/core/Engine.h"

std::vector<PlayRecord>& PlayReport::ofThisRun() { return engine::Engine::active().state<PlayReport>().plays_; }

const std::vector<PlayRecord>& PlayReport::plays() { return ofThisRun(); }

PlayRecord& PlayReport::begin(int level, int target) {
    std::vector<PlayRecord>& plays = ofThisRun();
    plays.push_back({});
    plays.back().level = level;
    plays.back().target = target;
    return plays.back();
}

PlayRecord* PlayReport::current() {
    std::vector<PlayRecord>& plays = ofThisRun();
    return plays.empty() ? nullptr : &plays.back();
}

std::string PlayReport::toJson(long long frames, double wallSeconds) { return toJson(ofThisRun(), frames, wallSeconds); }

std::string PlayReport::toJson(const std::vector<PlayRecord>& plays_, long long frames, double wallSeconds) {
    std::string s = "{\n  \"frames\": " + std::to_string(frames) + ",\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", wallSeconds);
    s += "  \"wall_seconds\": " + std::string(buf) + ",\n  \"plays\": [";
    for (size_t i = 0; i < plays_.size(); ++i) {
        const PlayRecord& p = plays_[i];
        s += i ? ",\n    " : "\n    ";
        s += "{\"level\": " + std::to_string(p.level) + ", \"score\": " + std::to_string(p.score) +
             ", \"target\": " + std::to_string(p.target) + ", \"stars\": " + std::to_string(p.stars) +
             ", \"chains\": " + std::to_string(p.chains) + ", \"longest_chain\": " + std::to_string(p.longestChain) +
             ", \"powers\": " + std::to_string(p.powersFired) + ", \"thawed\": " + std::to_string(p.tilesThawed) +
             ", \"extra_seconds\": " + std::to_string(p.extraSeconds) +
             ", \"outcome\": \"" + p.outcome + "\"}";
    }
    s += plays_.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return s;
}
