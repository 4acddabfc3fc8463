// Options that only the game itself can judge: the first scene must be one it has.
#include <gtest/gtest.h>

#include <string>

#include "../support/GameProcess.h"

using game_process::run;
using game_process::scratch;

TEST(StartOptions, AnUnknownSceneExitsWith2ListingTheScenes) {
    const std::string data = " --headless --frames 5 --data-dir " + (scratch("scenes") / "data").string();
    // The rejected values are an unknown word, numbers off the list, one beyond 32 bits, a wrong
    // capital and a leading zero, so neither names nor numbers are matched loosely.
    for (const char* scene : {"nonsense", "99", "-1", "99999999999", "Welcome", "03"}) {
        const auto r = run(std::string("--scene ") + scene + data);
        EXPECT_EQ(r.status, 2) << scene << ": " << r.output;
        for (const char* listed : {"consent", "loading", "welcome", "Play or play", "map"})
            EXPECT_NE(r.output.find(listed), std::string::npos) << scene << " lists " << listed << ": " << r.output;
    }
    // A lower-case name or a plain number picks a scene; five frames then end the run with 0.
    for (const char* scene : {"welcome", "2", "play", "map"}) {
        const auto r = run(std::string("--scene ") + scene + data);
        EXPECT_EQ(r.status, 0) << scene << ": " << r.output;
    }
}
