#pragma once
// What happened in each play of this run, for `--report`. Filled by the play scene and the level flow.
// Each run's engine keeps its own; the static calls act on the current engine's.
#include <string>
#include <vector>

struct PlayRecord {
    int level = 0;
    int score = 0;
    int target = 0;
    int stars = 0;
    int chains = 0;        // chains released that cleared tiles
    int longestChain = 0;
    int powersFired = 0;
    int tilesThawed = 0;
    int extraSeconds = 0;   // added to the clock: the spin prize and rewarded videos
    double seconds = 0;     // game time from the start of play to its end
    int starsBefore = 0;    // the level's stars on record when this play began
    std::string outcome = "unfinished";  // "won", "lost" or "unfinished"
};

class PlayReport {
public:
    // A new play of `level` begins (the play scene started).
    static PlayRecord& begin(int level, int target);
    // The play in progress, or null before the first play.
    static PlayRecord* current();
    static const std::vector<PlayRecord>& plays();
    static std::string toJson(long long frames, double wallSeconds);
    static std::string toJson(const std::vector<PlayRecord>& plays, long long frames, double wallSeconds);

private:
    static std::vector<PlayRecord>& ofThisRun();

    std::vector<PlayRecord> plays_;
};
