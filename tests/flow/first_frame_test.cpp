// The frame a panel is first shown in is drawn before the panel's start step runs (that comes with
// the next frame), so what the player sees first must already be complete.
#include "FlowFixture.h"
#include "flow/GameOverUI.h"
#include "flow/WinUI.h"

TEST_F(FlowFixture, ResultPanelsShowTheirLinesInTheFrameTheyAppear) {
    struct {
        int score;
        const char* panel;
        const char* line;
    } cases[] = {{1130, "WinUI", "SCORE: 1130"}, {420, "GameOverUI", "Score: 420"}};
    for (auto c : cases) {
        Settings::current().videoAdFillRate = 0;
        startLevel(4, 1, 1000);
        GlobalValues::Score = c.score;
        for (int i = 0; i < 120 && !shown(c.panel); ++i) step();
        ASSERT_TRUE(shown(c.panel)) << c.panel;
        engine::SceneObject* p = findAny(c.panel);
        const engine::UiText* score = p->get<WinUI>() ? p->get<WinUI>()->scoreText.get() : p->get<GameOverUI>()->scoreText.get();
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->text, c.line) << "before any step of the panel's own";
    }
}
