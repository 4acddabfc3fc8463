// What a screen that stands waiting for the player costs: the frames a window would still run over ten
// seconds of it with no input, and what asked for them.
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "../support/GameFixture.h"
#include "flow/touchSceen.h"

namespace {

struct Screen {
    const char* name;
    std::function<void(struct Standing&)> reach;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

struct Standing : GameFixture, ::testing::WithParamInterface<Screen> {
    // Frames a window would run over `seconds` with nothing pressed, and a line for each thing that
    // asked for them.
    uint64_t framesOver(float seconds, std::string& asked) {
        const uint64_t before = wakes.framesRun();
        std::map<std::string, int> askers;
        std::vector<std::string> asking = eng.wakeRequests(eng.nextChange());
        for (int i = 0; i < int(seconds * 60); ++i) {
            const uint64_t run = wakes.framesRun();
            eng.frame(1.0f / 60);
            wakes.afterFrame(eng);
            eng.input().beginFrame();
            if (wakes.framesRun() > run)
                for (const std::string& w : asking) askers[w.substr(0, w.find(": in"))]++;
            asking = eng.wakeRequests(eng.nextChange());
        }
        for (const auto& [who, frames] : askers) asked += "\n  " + who + ": " + std::to_string(frames) + " frames";
        return wakes.framesRun() - before;
    }
    // Closes each advert that comes up over the next `seconds`, as a player would.
    void closeAdverts(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (ads().onScreen()) ads().closeOnScreen();
            if (!video().onScreen().empty()) video().closeOnScreen();
            step();
        }
    }
    void endLevel(int score) {
        startLevel(1, 2, 1000);
        GlobalValues::Score = score;
        stepSeconds(2.1f);
        if (flow().isAdTimerStarted) click("NoThanksButton");
        closeAdverts(8);
    }
    void openFromMenu(const char* button) {
        eng.loadSceneNow("welcome");
        stepSeconds(4);
        ASSERT_TRUE(shown("MainMenu"));
        click(button);
        stepSeconds(2);
    }
};

}  // namespace

TEST_P(Standing, AWindowSleepsUntilInput) {
    GetParam().reach(*this);
    stepSeconds(1);
    std::string asked;
    const uint64_t frames = framesOver(10, asked);
    // The frame the window falls asleep after, and one to spare.
    EXPECT_LE(frames, 2u) << "asked for by:" << asked;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Standing,
    ::testing::Values(
        Screen{"TimesUp", [](Standing& t) {
                   t.endLevel(0);
                   ASSERT_TRUE(t.shown("GameOverUI"));
               }},
        Screen{"LevelCompleteWithItsStars", [](Standing& t) {
                   t.endLevel(1200);
                   ASSERT_TRUE(t.shown("WinButtons"));
               }},
        Screen{"Paused", [](Standing& t) {
                   t.startLevel(2, 200, 100000);
                   t.stepSeconds(3);
                   t.eng.findBehaviour<touchSceen>()->pauseButton();
                   t.closeAdverts(6);
                   ASSERT_TRUE(t.shown("PauseUI"));
               }},
        Screen{"TutorialOverALevel", [](Standing& t) {
                   t.prefs.setInt(PlayerInfo::TUTORIAL_KEY, 1);
                   t.startLevel(1, 60, 100000);
                   t.stepSeconds(3);
                   ASSERT_TRUE(t.shown("TutorialPanel"));
               }},
        Screen{"LevelList", [](Standing& t) { t.openFromMenu("LevelsButton"); }},
        Screen{"Statistics", [](Standing& t) { t.openFromMenu("StatsButton"); }},
        Screen{"Sound", [](Standing& t) { t.openFromMenu("VolumeButton"); }},
        Screen{"TutorialFromTheMenu", [](Standing& t) { t.openFromMenu("HelpButton"); }}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });
