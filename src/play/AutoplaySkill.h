#pragma once
// How well the autoplayer plays. The expert sees the whole board at once and always takes a longest
// chain; the novice and casual figures model a person holding a phone:
//
//                reaction  drag/tile  view  mistakes  longest wanted  spots longer  power tiles overlooked
//   expert       none      0.10 s     7x7   none      any             -             never
//   casual       0.80 s    0.15 s     6x6   3%        7               10%           35%
//   novice       1.20 s    0.20 s     5x5   5%        5               15%           never
//
// The novice is calibrated against a person new to the game playing in a window: one chain every 2.4 s,
// 0.2 s a tile, usually the longest chain of up to five tiles where the eye lands, some time lost looking.
// Reaction: choosing among many targets takes people 0.6 to 1.5 s once the board looks still; it runs
// while the tiles land, and each look varies by +-30%. Nobody waits for the last small bounce: a board
// counts as still when no tile moves faster than `stillSpeed`. Drag: a finger moving one tile (about
// 70 px on a phone) takes 120 to 250 ms by Fitts' law. View: the useful field of view while searching
// covers four to six tiles across; a look that finds nothing moves the gaze after a 0.25 s saccade and
// fixation. Mistakes: the finger lifts one or more tiles early, which cuts the chain and can leave a
// costly two-tile chain. Longest wanted: new players settle for a short chain, though a long run of one
// kind catches the eye now and then (spots longer); the bonus for six is known to casual players, who
// also steer around power tiles they do not yet read at a glance.
#include <optional>
#include <string_view>

struct AutoplaySkill {
    const char* name = "expert";
    float reactionSeconds = 0;
    float dragSecondsPerTile = 0.1f;
    int viewColumns = 7, viewRows = 7;
    float mistakeRate = 0;
    int longestWanted = 49;
    float powerOverlookRate = 0;
    // The share of looks that take the longest chain in view whatever its length, not only up to
    // `longestWanted`: a long run of one kind catches even a new player's eye now and then.
    float longSpotRate = 0;
    // A tile moving slower than this (m/s) looks still: landing bounces below it do not hold a person back.
    float stillSpeed = 0.5f;

    bool isExpert() const { return reactionSeconds == 0 && viewColumns >= 7 && mistakeRate == 0; }

    static AutoplaySkill expert();
    static AutoplaySkill casual();
    static AutoplaySkill novice();
    // "novice", "casual" or "expert"; nothing for any other name.
    static std::optional<AutoplaySkill> named(std::string_view name);
};
