/*
 * Checks a timed prize wheel: how a drawn value picks a segment, how the wait is worded, and how a
 * spin changes the stored reward, the panel and the scheduled reminders. Two plain tests call
 * static functions of the wheel; the others build the real panel in a headless engine or drive the
 * notifications directly. Time passes only when a test moves the fixture's clock, since stepping
 * frames leaves it alone. A test therefore moves the clock first and then steps a frame for the
 * panel or the notifications to catch up.
 */
#include <gtest/gtest.h>

#include "levels/PlayerInfo.h"
#include "levels/PlayerStats.h"
#include "platform/audio/AudioDevice.h"
#include "platform/device/Notifications.h"
#include "platform/device/WallClock.h"
#include "platform/core/Random.h"
#include "platform/storage/Prefs.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "scenes/SpinWheelPanel.h"
#include "services/SpinWheel.h"

using namespace engine;

namespace {

constexpr int64_t kSixHours = 6 * 3600;

struct SpinWheelTest : ::testing::Test {
    Engine eng;
    Prefs& prefs = eng.prefs();
    AudioDevice& audio = eng.setAudio(std::make_unique<AudioDevice>());
    static constexpr int64_t kStart = 1'800'000'000;
    double clockSeconds = 0;  // the engine's wall clock: kStart, seconds since 1970, plus this
    int64_t wall = kStart;    // the same in whole seconds, as the reminders read it
    SceneObject* screen = nullptr;
    SpinWheel* wheel = nullptr;

    void SetUp() override {
        audio.setRecording(true);
        followTestClock();
        // A fixed seed makes the random draws repeat from run to run.
        Random::seed(7);
    }
    // Builds a fresh menu, badge and panel and steps one frame. The pointers screen and wheel then
    // refer to the newest panel, so a test may call this again after destroying the old one.
    void open() {
        SceneObject& menu = eng.create("Menu");
        SceneObject& badge = eng.create("Badge");
        screen = &buildSpinWheelPanel(eng, nullptr, badge, menu);
        screen->setActive(true);
        wheel = screen->get<SpinWheel>();
        eng.frame(1.0f / 60);
    }
    // The current engine's wall clock stands at kStart plus clockSeconds.
    void followTestClock() {
        // The lambda reads clockSeconds at each call, so a test moves time just by changing that
        // field.
        WallClock::followGameTime([this] { return clockSeconds; }, WallClock::TimePoint(std::chrono::seconds(kStart)));
    }
    // Keeps both clocks in step but runs no frame. Tests that change clockSeconds directly leave
    // wall behind, so they don't compare reminders afterwards.
    void later(int64_t seconds) {
        clockSeconds += double(seconds);
        wall += seconds;
    }
    std::string status() const { return eng.find("StatusText")->get<UiText>()->text; }
    // The first live object with the name decides, and a missing one counts as not shown.
    bool shown(const char* name) const {
        for (SceneObject* o : eng.liveObjects())
            if (o->name() == name) return o->activeInHierarchy();
        return false;
    }
    // Spins and steps frames until the prize shows; false if it never does.
    bool spinToTheEnd() {
        wheel->Spin();
        // The limit is 3600 frames, one minute of game time, so a wheel that never stops fails the
        // test instead of hanging it.
        for (int i = 0; i < 60 * 60; ++i) {
            eng.frame(1.0f / 60);
            if (shown("PrizeMessage")) return true;
        }
        return false;
    }
    std::vector<std::pair<int, int64_t>> reminders() const {
        std::vector<std::pair<int, int64_t>> out;
        for (auto& s : Notifications::of(const_cast<Engine&>(eng)).scheduled()) out.push_back({s.id, s.due});
        // Sorting by id makes the comparison independent of the order in which the reminders are
        // stored.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Ids 1 to 8 fall due six hours apart, from 6 to 48 hours after the given moment.
    std::vector<std::pair<int, int64_t>> expectedReminders(int64_t from) const {
        std::vector<std::pair<int, int64_t>> out;
        for (int i = 1; i <= 8; ++i) out.push_back({i, from + i * kSixHours});
        return out;
    }
};

}  // namespace

TEST(SpinWheelDraw, FirstSegmentWhoseRunningWeightReachesTheValue) {
    auto segments = [](std::vector<int> weights) {
        std::vector<SpinWheelReward> r;
        for (int w : weights) r.push_back({"clock", {10}, w});
        return r;
    };
    const auto twoOnly = segments({1, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(SpinWheel::winnerFor(0, twoOnly), 0);
    EXPECT_EQ(SpinWheel::winnerFor(1, twoOnly), 0);  // segment 1 is never drawn
    const auto even = segments({1, 1, 1, 1, 1, 1, 1, 1});
    const int expected[8] = {0, 0, 1, 2, 3, 4, 5, 6};  // segment 7 never
    // With equal weights the running sums are 1, 2, 3 and so on. Values 0 and 1 both stop at the
    // first sum, value 2 at segment 1, and value 7 at segment 6.
    for (int v = 0; v < 8; ++v) EXPECT_EQ(SpinWheel::winnerFor(v, even), expected[v]) << v;
}

TEST(SpinWheelCountdown, HoursPlainMinutesThenTwoDigitSeconds) {
    EXPECT_EQ(SpinWheel::countdownText(5 * 3600 + 3 * 60 + 7.4f), "Next Spin Available In\n5h 3m 07s");
    EXPECT_EQ(SpinWheel::countdownText(2 * 3600 + 10 * 60 + 45.2f), "Next Spin Available In\n2h 10m 45s");
    EXPECT_EQ(SpinWheel::countdownText(59.0f), "Next Spin Available In\n0h 0m 59s");
    // Rounding comes before the split into units: 3599.6 becomes 3600, which is exactly one hour.
    EXPECT_EQ(SpinWheel::countdownText(3599.6f), "Next Spin Available In\n1h 0m 00s");  // never "59m 60s"
}

TEST_F(SpinWheelTest, FirstOpeningIsReadyAndSchedulesTheRemindersOnce) {
    open();
    EXPECT_EQ(status(), "Ready!");
    EXPECT_TRUE(shown("SpinButton"));
    EXPECT_TRUE(shown("Badge"));
    EXPECT_EQ(prefs.getInt(PlayerInfo::PUSH_REWARD_NOTIFY_KEY, 0), 1);
    EXPECT_EQ(reminders(), expectedReminders(wall));
    const auto first = Notifications::of(eng).scheduled();
    EXPECT_EQ(first.front().content.text, "Spin Available!");
    EXPECT_EQ(first.front().content.title, "Plumtangle");
    EXPECT_EQ(first.front().content.smallIcon, "small_icon");

    later(100);
    screen->setActive(false);
    eng.destroy(screen);
    eng.frame(1.0f / 60);
    open();
    // The clock has moved 100 s since the first opening, so unchanged reminders still count from
    // wall - 100.
    EXPECT_EQ(reminders(), expectedReminders(wall - 100));  // not scheduled again
}

TEST_F(SpinWheelTest, SpinPaysAPrizeReplacingAPendingOneAndReschedulesFromTheSpin) {
    // A stored, unclaimed reward of 99 lets the test tell replacing from adding; the check below
    // makes sure the drawn prize isn't 99 itself.
    PlayerInfo::isRewardAvailable = 1;
    PlayerInfo::rewardValue = 99;
    PlayerInfo::SaveValues();
    open();
    later(1000);
    const int64_t spinAt = wall;
    ASSERT_TRUE(spinToTheEnd());
    EXPECT_FALSE(shown("SpinButton"));
    EXPECT_TRUE(shown("CloseButton"));
    const int prize = wheel->spinWheelRewards[wheel->target].prize();
    EXPECT_NE(prize, 99);
    EXPECT_EQ(PlayerInfo::rewardValue, prize);
    EXPECT_EQ(PlayerInfo::isRewardAvailable, 1);
    EXPECT_EQ(prefs.getInt(PlayerInfo::REWARD_VALUE_KEY, 0), prize);
    EXPECT_EQ(prefs.getInt(PlayerInfo::REAWRDED_FIRST_TIME_KEY, 0), 1);
    EXPECT_EQ(prefs.getInt(PlayerStats::SPINS_KEY, 0), 1);
    EXPECT_EQ(eng.find("PrizeMessage")->findChild("Text")->get<UiText>()->text,
              "Congratulations!!!\nyou have got +" + std::to_string(prize) +
                  " seconds extra time to play in any level.");
    // The wheel stops with the winning segment under the pointer.
    EXPECT_NEAR(wheel->wheelAngle(), float(wheel->target * 45), 1e-3);
    EXPECT_EQ(reminders(), expectedReminders(spinAt));
    ASSERT_FALSE(audio.played().empty());
    EXPECT_EQ(audio.played().back().name, "prize");
}

TEST_F(SpinWheelTest, ReadyOnlyOnceTheWholeWaitHasPassed) {
    open();
    ASSERT_TRUE(spinToTheEnd());
    // This leaves 3601 s of the wait, shown as 1h 0m 01s.
    later(kSixHours - 3600 - 1);
    eng.frame(1.0f / 60);
    EXPECT_EQ(status(), "Next Spin Available In\n1h 0m 01s");
    later(3601);  // exactly six hours after the spin
    EXPECT_FALSE(wheel->boolIsRewardReady());
    // The wait must be exceeded, not just reached, and it is measured more finely than in whole
    // seconds.
    clockSeconds += 0.001;  // one millisecond more
    EXPECT_TRUE(wheel->boolIsRewardReady());
    eng.frame(1.0f / 60);
    EXPECT_EQ(status(), "Ready!");
    EXPECT_TRUE(shown("SpinButton"));
    EXPECT_FALSE(shown("PrizeMessage"));
}

TEST_F(SpinWheelTest, AClockSetBackRestartsTheWaitInsteadOfFreeingASpin) {
    open();
    ASSERT_TRUE(spinToTheEnd());
    clockSeconds -= 24 * 3600;
    EXPECT_FALSE(wheel->boolIsRewardReady());
    eng.frame(1.0f / 60);
    EXPECT_EQ(status(), "Next Spin Available In\n6h 0m 00s");
    // The saved moment of the last spin has moved to the set-back present, so the full six hours
    // count from there.
    EXPECT_EQ(prefs.getString(PlayerInfo::DAILY_REWARDED_KEY, ""), std::to_string(PlayerInfo::CurrentTickCount()));
}

TEST_F(SpinWheelTest, RemindersFallingDueWhileRunningShowOnceAndLeaveTheStore) {
    auto& n = Notifications::of(eng);
    std::vector<std::string> presented;
    n.present = [&](const LocalNotification& x) { presented.push_back(x.title + ":" + x.text); };
    // The last argument is a delay in seconds from now, so moving the clock by 10 makes only this
    // one due.
    n.schedule(1, {"Spin Available!", "Plumtangle", "small_icon", -1}, 10);
    n.schedule(2, {"later", "Plumtangle", "small_icon", -1}, 100);
    n.schedule(3, {"gone", "Plumtangle", "small_icon", -1}, 50);
    n.cancel(3);
    eng.frame(1.0f / 60);
    EXPECT_TRUE(presented.empty());
    later(10);
    eng.frame(1.0f / 60);
    // A second frame at the same moment would reveal a reminder being shown twice.
    eng.frame(1.0f / 60);
    EXPECT_EQ(presented, (std::vector<std::string>{"Plumtangle:Spin Available!"}));
    ASSERT_EQ(n.scheduled().size(), 1u);
    EXPECT_EQ(n.scheduled().front().id, 2);

    // A new run that starts after a reminder's moment drops it unseen, as the phone showed it then.
    later(1000);
    Engine next;  // over the store the last run left
    // The second engine gets its own copy of the preferences, with reminder 2 still in it.
    next.setPrefs(std::make_unique<MemoryPrefs>(dynamic_cast<MemoryPrefs&>(eng.prefs())));
    auto& n2 = Notifications::of(next);
    followTestClock();
    n2.present = [&](const LocalNotification& x) { presented.push_back(x.text); };
    next.frame(1.0f / 60);
    EXPECT_EQ(presented.size(), 1u);
    EXPECT_TRUE(n2.scheduled().empty());
    // The engine next ends with this test body while eng lives on in the fixture, so eng is made
    // current again first.
    Engine::setCurrent(&eng);
}
