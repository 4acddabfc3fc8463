// Whether a window may sleep over the play screen: not while the level clock counts, and until input
// once the board is paused and still.
#include "../support/GameFixture.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "platform/net/VideoAdNetwork.h"

namespace {

struct StillBoardTest : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        Settings::current().adFillRate = 0;
        Settings::current().videoAdFillRate = 0;
        startLevel(2, 200, 100000);
        stepSeconds(3);  // the first drop has settled
    }
};

}  // namespace

TEST_F(StillBoardTest, APausedBoardWaitsForInputAndResumingStartsTheClockAgain) {
    EXPECT_EQ(eng.nextChange(), 0) << "the level clock counts";
    eng.findBehaviour<touchSceen>()->pauseButton();
    stepSeconds(2);
    ASSERT_TRUE(GlobalValues::isPause);
    // Paused and settled, the board and the panel wait for a press; what is left is the video network
    // trying again, a second after each load that found no advert.
    const double due = eng.nextChange();
    EXPECT_GT(due, 0);
    EXPECT_DOUBLE_EQ(due, engine::VideoAdNetwork::of(eng).nextChange());
    const float left = GlobalValues::Countdown;
    click("ResumeButton");
    stepSeconds(0.5f);
    EXPECT_EQ(eng.nextChange(), 0) << "the clock counts again";
    EXPECT_LT(GlobalValues::Countdown, left);
}
