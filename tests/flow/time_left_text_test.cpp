/*
 * Pins the countdown text: a part second counts as a whole one, so 0:00 appears once no time is
 * left, and the text stops with the clock.
 */
#include "../support/GameFixture.h"
#include "flow/TimeLeftText.h"

TEST(TimeLeftText, MinutesAndSecondsCountedUp) {
    struct {
        float left;
        const char* shown;
    } cases[] = {{71, "1:11"}, {42, "0:42"}, {41.2f, "0:42"}, {60, "1:00"}, {9.01f, "0:10"},
                 {0.3f, "0:01"}, {0, "0:00"}, {-0.5f, "0:00"}, {615, "10:15"}};
    // 41.2 rounds up to 42 and shows 0:42; -0.5 is held at 0:00.
    for (auto c : cases) EXPECT_EQ(TimeLeftText::format(c.left), c.shown) << c.left;
}

TEST_F(GameFixture, TheTimeBarShowsTheTimeLeft) {
    startLevel(3, 71, 100000, false);
    engine::UiText* clock = nullptr;
    for (auto* t : eng.findAll<TimeLeftText>()) clock = t->text.get();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->text, "1:11");
    stepSeconds(29);
    EXPECT_EQ(clock->text, "0:42");
    GlobalValues::isPause = true;  // the clock, and its text, stand still
    stepSeconds(5);
    EXPECT_EQ(clock->text, "0:42");
}
