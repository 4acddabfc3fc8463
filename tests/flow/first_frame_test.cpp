// The frame a panel is first shown in is drawn before the panel's start step runs (that comes with
// the next frame), so what the player sees first must already be complete.
#include "../support/GameFixture.h"
#include "flow/GameOverUI.h"
#include "flow/WinUI.h"

namespace {

struct FirstFrame : GameFixture {
    // Ends a level with `score` against a target of 1000 and returns the result panel's score line
    // as it stands in the frame the panel appeared.
    std::string scoreLineWhenShown(int score, const std::string& panel) {
        Settings::current().videoAdFillRate = 0;
        startLevel(4, 1, 1000);
        GlobalValues::Score = score;
        for (int i = 0; i < 120 && !shown(panel); ++i) step();
        engine::SceneObject* p = findAny(panel);
        if (!p || !p->activeInHierarchy()) return "(not shown)";
        const engine::UiText* line = p->get<WinUI>() ? p->get<WinUI>()->scoreText.get() : p->get<GameOverUI>()->scoreText.get();
        return line ? line->text : "(no line)";
    }
};

}  // namespace

TEST_F(FirstFrame, TheWinPanelShowsItsLinesInTheFrameItAppears) {
    EXPECT_EQ(scoreLineWhenShown(1130, "WinUI"), "SCORE: 1130");
}

TEST_F(FirstFrame, TheGameOverPanelShowsItsLinesInTheFrameItAppears) {
    EXPECT_EQ(scoreLineWhenShown(420, "GameOverUI"), "Score: 420");
}
