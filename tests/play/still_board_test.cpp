// Whether a window may sleep over the play screen: not while the level clock counts, and until input
// once the board is paused and still.
#include <gtest/gtest-spi.h>

#include "../support/GameFixture.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "platform/core/Time.h"
#include "platform/core/scene.h"
#include "platform/net/VideoAdNetwork.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

namespace {

// Turns its square red a second after it starts, without asking to be woken for it.
class SilentChange : public engine::Cloneable<SilentChange, engine::Behaviour> {
public:
    void onStart() override { at_ = engine::Time::unscaledTime() + 1; }
    void onFrame() override {
        if (engine::Time::unscaledTime() >= at_)
            if (auto* image = object().get<engine::UiImage>()) image->color = {1, 0, 0, 1};
    }

private:
    double at_ = 0;
};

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
    EXPECT_LE(due, engine::VideoAdNetwork::of(eng).loadLatency + 1e-9);
    const float left = GlobalValues::Countdown;
    click("ResumeButton");
    stepSeconds(0.5f);
    EXPECT_EQ(eng.nextChange(), 0) << "the clock counts again";
    EXPECT_LT(GlobalValues::Countdown, left);
}

TEST_F(StillBoardTest, AChangeNothingAskedToBeWokenForFailsTheTest) {
    eng.findBehaviour<touchSceen>()->pauseButton();
    stepSeconds(2);
    engine::SceneObject& square = eng.create("square");
    square.add<engine::UiRect>(engine::Vec2{0.5f, 0.5f}, engine::Vec2{0, 0}, engine::Vec2{40, 40});
    square.add<engine::UiImage>("", engine::Color{0, 0, 1, 1});
    square.add<SilentChange>();
    EXPECT_NONFATAL_FAILURE(stepSeconds(2), "drew something new, but after");
}
