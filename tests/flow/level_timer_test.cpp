#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../support/GameFixture.h"

namespace {

// What a player does when the video offer comes up, per offer in order.
enum class Answer { Ignore, WatchToEnd, Skip, BrokenVideo };

// One row of the table. The rows use designated initialisers, which must follow the order of the
// fields here, so moving a field means reordering the rows too.
struct TimerCase {
    const char* name;
    float limit = 71;
    int prize = -1;  // -1: no prize pending
    bool videoFills = false;
    std::vector<Answer> answers = {};
    float reachTargetAt = -1;  // seconds of countdown left when the target is reached; < 0: never
    // Expected:
    float endsAt;  // game time of the end, from the level start
    bool won = false;
    std::vector<std::string> notices = {};  // notice box texts, in the order they appeared
    std::vector<std::string> offers = {};   // video offer texts, in order
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

// What the run produced. endedAt stays negative when the level did not end within the time
// allowed, so the comparison with endsAt fails.
struct Seen {
    double endedAt = -1;
    std::vector<std::string> notices, offers;
};

}  // namespace

struct LevelTimer : GameFixture, ::testing::WithParamInterface<TimerCase> {};

TEST_P(LevelTimer, Scenario) {
    const TimerCase& c = GetParam();
    // Zero counts as a pending prize: PrizeOfZero still spends the 4 s of the opening notice and
    // shows "+0seconds.", ending at 4 + 71 = 75.
    if (c.prize >= 0) {
        PlayerInfo::isRewardAvailable = 1;
        PlayerInfo::rewardValue = c.prize;
    }
    if (!c.videoFills) {
        video().fillRate = 0;
        Settings::current().videoAdFillRate = 0;
    }
    video().videoSeconds = 1;
    // Read before startLevel, so any game time that call takes counts towards endedAt.
    const double t0 = eng.clock().time;
    startLevel(1, c.limit, 1000);
    GameOver& go = flow();

    Seen run;
    // State of the previous frame, kept so that a notice or offer lasting many frames is recorded
    // once, when it appears.
    bool noticeWas = false, offerWas = false;
    std::string lastNotice;
    size_t answered = 0;
    bool targetSet = false;
    // The limit is in game time, 71 + 15 = 86 s for a plain level. That clock stands still under a
    // video, so the loop relies on closing adverts below to move on.
    while (eng.clock().time - t0 < c.endsAt + 15 && !go.gameover) {
        step();
        // Set once, after the step, so the game first sees the reached target in the next frame.
        if (c.reachTargetAt >= 0 && !targetSet && GlobalValues::Countdown <= c.reachTargetAt) {
            GlobalValues::Score = GlobalValues::TargetScore;
            targetSet = true;
        }
        const bool noticeNow = go.targetAchievedTextBackground->activeInHierarchy();
        const std::string& text = go.targetAchievedTextBackground->getInChildren<engine::UiText>(true)->text;
        // A changed text counts as a new notice even if the box stayed up in between.
        if (noticeNow && (!noticeWas || text != lastNotice)) run.notices.push_back(text);
        noticeWas = noticeNow;
        lastNotice = text;
        const bool offerNow = go.isAdTimerStarted;
        if (offerNow && !offerWas) {
            run.offers.push_back(go.videoTimerText->text);
            // Offers beyond the scripted answers are ignored, so an unexpected one still lands in
            // run.offers and fails the comparison.
            const Answer a = answered < c.answers.size() ? c.answers[answered] : Answer::Ignore;
            ++answered;
            // The failure is scripted before the click, because the click is what starts playback.
            if (a == Answer::BrokenVideo) video().scriptPlaybackFailure();
            if (a != Answer::Ignore) click("WatchVideoButton");
            // Closing in the frame of the click leaves part of the 1 s video unplayed, which makes
            // it a skip. WatchToEnd instead waits for secondsLeft to run out below.
            if (a == Answer::Skip) video().closeOnScreen();
        }
        offerWas = offerNow;
        // The player closes a watched video, and any interstitial that follows it.
        if (!video().onScreen().empty() && video().secondsLeft() <= 0) video().closeOnScreen();
        if (ads().onScreen()) ads().closeOnScreen();
    }
    run.endedAt = go.gameover ? eng.clock().time - t0 : -1;

    EXPECT_NEAR(run.endedAt, c.endsAt, 0.25) << c.name;
    EXPECT_EQ(go.isGameWon, c.won);
    EXPECT_EQ(run.notices, c.notices);
    EXPECT_EQ(run.offers, c.offers);
    EXPECT_TRUE((c.won ? go.WinUI : go.GameOverUI)->activeSelf());
}

// Times: the game stands still while a video is on screen, so watching it takes no game time; its
// extra time follows 2 s after the payout.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTimer,
    ::testing::Values(
        TimerCase{.name = "NoPrizeNoVideo", .endsAt = 71},
        TimerCase{.name = "TargetAt30sLeft", .videoFills = true, .reachTargetAt = 30, .endsAt = 71, .won = true,
                  .notices = {"Level Target Achieved."}},
        TimerCase{.name = "PrizeOf30", .prize = 30, .endsAt = 4 + 71 + 30, .notices = {"+30seconds."}},
        TimerCase{.name = "TwoVideosThenTheEnd", .videoFills = true, .answers = {Answer::WatchToEnd, Answer::WatchToEnd},
                  .endsAt = 71 + (2 + 15) + (2 + 20), .notices = {"Extra Time: +15sec", "Extra Time: +20sec"},
                  .offers = {"Watch a video and get +15 sec extra time.", "Watch a video and get +20 sec extra time."}},
        TimerCase{.name = "OfferIgnored", .videoFills = true, .answers = {Answer::Ignore}, .endsAt = 71 + 10,
                  .offers = {"Watch a video and get +15 sec extra time."}},
        TimerCase{.name = "VideoFailed", .videoFills = true, .answers = {Answer::BrokenVideo}, .endsAt = 71 + 2,
                  .offers = {"Watch a video and get +15 sec extra time."}},
        TimerCase{.name = "VideoSkipped", .videoFills = true, .answers = {Answer::Skip}, .endsAt = 71 + 2,
                  .offers = {"Watch a video and get +15 sec extra time."}},
        TimerCase{.name = "PrizeOfZero", .prize = 0, .endsAt = 4 + 71, .notices = {"+0seconds."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFixture, BarTurnsRedInTheLastTenSecondsAndTicksBackToBack) {
    Settings::current().videoAdFillRate = 0;
    startLevel(1, 20, 1000);
    GameOver& go = flow();
    stepSeconds(9);
    EXPECT_EQ(go.timeSliderBar->color, go.green);
    EXPECT_NEAR(go.timeBarSlider->value(), 11, 0.05);
    EXPECT_FLOAT_EQ(go.timeBarSlider->maxValue, 20);
    EXPECT_EQ(played("clock_tick"), 0u);
    stepSeconds(2);
    EXPECT_EQ(go.timeSliderBar->color, go.red);
    stepSeconds(9.5f);
    ASSERT_TRUE(go.gameover);
    const float tick = go.timeAudio->clipLength();
    ASSERT_GT(tick, 0);
    // One tick at a time for the ten seconds, each started when the last one ended.
    EXPECT_NEAR(double(played("clock_tick")), std::ceil(10 / tick), 1.0);
    EXPECT_EQ(go.timeSliderBar->color, go.green);  // at 0 or below it is no longer red
}

TEST_F(GameFixture, PrizeNoticeAtStartHoldsTheClockForFourSecondsAndIsUsedUp) {
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 30;
    Settings::current().videoAdFillRate = 0;
    startLevel(1, 71, 1000);
    GameOver& go = flow();
    EXPECT_EQ(go.extraTimeTextBackground->getInChildren<engine::UiText>(true)->text,
              "You will be awarded extra time of +30 seconds at the end.");
    EXPECT_TRUE(go.extraTimeTextBackground->activeSelf());
    EXPECT_TRUE(go.interactionUI->activeSelf());
    stepSeconds(3.9f);
    EXPECT_FALSE(GlobalValues::cdstart);
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, 71);
    stepSeconds(0.2f);
    EXPECT_TRUE(GlobalValues::cdstart);
    EXPECT_FALSE(go.interactionUI->activeSelf());
    stepSeconds(71);
    EXPECT_EQ(go.timerLabelText->text, "Extra Time");
    EXPECT_EQ(go.targetAchievedTextTopBar->text, "EXTRA TIME");
    EXPECT_GT(GlobalValues::Countdown, 29);
    EXPECT_EQ(prefs.getInt(PlayerInfo::IS_REWARD_AVAILABLE_KEY, -1), 0);
    EXPECT_EQ(prefs.getInt(PlayerInfo::REWARD_VALUE_KEY, -1), 0);
}

// On the very first level the tutorial comes first: the prize notice waits until it is closed, then
// runs as it would have at the start, holding the clock for its four seconds.
TEST_F(GameFixture, PrizeNoticeWaitsForTheFirstLevelsTutorial) {
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 20;
    prefs.setInt(PlayerInfo::TUTORIAL_KEY, 1);
    startLevel(1, 71, 1000);
    GameOver& go = flow();
    ASSERT_TRUE(shown("TutorialPanel"));
    stepSeconds(6);
    EXPECT_FALSE(go.extraTimeTextBackground->activeSelf()) << "not under the tutorial";
    EXPECT_FALSE(shown("Blur"));
    EXPECT_FALSE(GlobalValues::cdstart);
    click("PlayButton");  // the player closes the tutorial ("GOT IT!" is the page buttons' way out)
    step();
    ASSERT_FALSE(shown("TutorialPanel"));
    EXPECT_TRUE(go.extraTimeTextBackground->activeSelf());
    EXPECT_EQ(go.extraTimeTextBackground->getInChildren<engine::UiText>(true)->text,
              "You will be awarded extra time of +20 seconds at the end.");
    EXPECT_TRUE(shown("Blur"));
    EXPECT_TRUE(shown("InteractionUI"));
    stepSeconds(3.9f);
    EXPECT_FALSE(GlobalValues::cdstart);
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, 71);
    stepSeconds(0.2f);
    EXPECT_TRUE(GlobalValues::cdstart);
    EXPECT_FALSE(shown("InteractionUI"));
    stepSeconds(1);
    EXPECT_LT(GlobalValues::Countdown, 71);
}

TEST_F(GameFixture, OfferClockFillFallsFromFullToEmpty) {
    startLevel(1, 5, 1000);
    GameOver& go = flow();
    stepSeconds(5.1f);
    ASSERT_TRUE(go.isAdTimerStarted);
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_NEAR(go.adSliderImage->fillAmount(), 1.0, 0.02);
    stepSeconds(5);
    EXPECT_NEAR(go.adSliderImage->fillAmount(), 0.5, 0.02);
    stepSeconds(5.1f);
    EXPECT_FALSE(go.adSliderImage->enabled());
    EXPECT_TRUE(go.gameover);
    EXPECT_FALSE(go.watchVideoButtonObject->activeSelf());
}

TEST_F(GameFixture, PausedClockStandsStillWhileTheTickFinishes) {
    Settings::current().videoAdFillRate = 0;
    startLevel(1, 15, 1000);
    stepSeconds(8);
    GlobalValues::isPause = true;
    const float left = GlobalValues::Countdown;
    const size_t ticks = played("clock_tick");
    EXPECT_GE(ticks, 1u);
    stepSeconds(3);
    EXPECT_FLOAT_EQ(GlobalValues::Countdown, left);
    EXPECT_FALSE(flow().isCounterActive);  // the tick under way ran out, none started after it
    EXPECT_EQ(played("clock_tick"), ticks);
}
