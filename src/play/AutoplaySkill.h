#pragma once
// How well the autoplayer plays. The expert sees the whole board at once and always takes a longest
// chain; the novice and casual figures model a person holding a phone:
//
//                      reaction   drag/tile   view      mistakes   longest wanted   power tiles overlooked
//   expert             none       0.10 s      7x7       none       any              never
//   casual             0.60 s     0.15 s      6x5 (61%) 5%         7                35%
//   novice             1.00 s     0.22 s      5x4 (41%) 10%        5                60%
//
// Reaction: a choice among many targets after the board comes to rest takes people 0.6 to 1.5 s (simple
// reaction is 0.25 s, visual search over a cluttered grid several times that); each look varies by +-30%.
// Drag: a finger moving one tile (about 70 px on a phone) takes 120 to 250 ms by Fitts' law, slower for
// someone still checking each tile. View: the useful field of view while searching covers four to five
// tiles across; a look that finds nothing moves the gaze elsewhere after a 0.25 s saccade and fixation.
// Mistakes: the finger lifts one or more tiles early (a slip or a misread kind), which cuts the chain and
// can leave a costly two-tile chain. Longest wanted: players new to the game settle for the first short
// chain they find; the bonus for six is known to casual players. Power tiles look different and less
// practised players steer around them.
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

    bool isExpert() const { return reactionSeconds == 0 && viewColumns >= 7 && mistakeRate == 0; }

    static AutoplaySkill expert();
    static AutoplaySkill casual();
    static AutoplaySkill novice();
    // "novice", "casual" or "expert"; nothing for any other name.
    static std::optional<AutoplaySkill> named(std::string_view name);
};
