// The menu's slowly turning images in a window, whose art turns in steps: the window is woken only on
// the beats where a drawn step is reached, and the turn keeps time across the sleeps.
#include <algorithm>
#include <vector>

#include "../support/GameFixture.h"
#include "platform/core/Wake.h"
#include "platform/render/FrameRecorder.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/TurnGrain.h"
#include "platform/render/WakeCheck.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "shell/rotation.h"

namespace {

struct TurningImages : GameFixture {
    engine::HeadlessSurface surface;
    engine::FrameRecorder recorder;

    // Frames as a window runs them for `seconds`: after one that drew nothing new it sleeps until the
    // engine says something falls due, and the clock is moved on by the span slept. Returns the frames run.
    int runAsAWindow(float seconds) {
        int frames = 0;
        bool drewNew = true;
        const double end = eng.clock().unscaledTime + seconds;
        auto draw = [this](engine::Canvas& c) { engine::SceneRenderer::draw(eng, c); };
        while (eng.clock().unscaledTime + 1e-9 < end) {
            if (!drewNew) {
                const double idle = std::min(eng.nextChange(), end - eng.clock().unscaledTime);
                if (idle > 0) eng.skipIdleTime(idle);
            }
            eng.frame(1.0f / 60);
            ++frames;
            drewNew = recorder.compare(surface.canvas(), draw);
        }
        return frames;
    }
    std::vector<float> turns() {
        std::vector<float> out;
        for (rotation* r : eng.findAll<rotation>()) out.push_back(r->object().localRotation);
        return out;
    }
};

}  // namespace

TEST_F(TurningImages, AWindowWakesOnlyWhenATurnShowsAndTheTurnKeepsTime) {
    ASSERT_TRUE(surface.ok());
    eng.loadSceneNow("welcome");
    stepSeconds(4);
    ASSERT_TRUE(shown("MainMenu"));
    // From here the frames are drawn as a window draws them.
    surface.canvas().setWindowMode(true);
    eng.state<engine::TurnGrain>().stepped = true;
    const std::vector<float> before = turns();
    ASSERT_FALSE(before.empty());

    const int frames = runAsAWindow(10);
    // The images step together on a beat, four times a second: the frame that shows the step and the
    // one after it that shows nothing new.
    EXPECT_LE(frames, int(2 * 10 / rotation::kBeatSeconds) + 2) << "of 600 frames in ten seconds";
    EXPECT_GT(frames, 10);
    const std::vector<float> after = turns();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i] - before[i], 10 * rotation::kDegreesPerSecond,
                    rotation::kDegreesPerSecond * rotation::kBeatSeconds + 0.01f)
            << "image " << i << ", shown as it stood on the last beat";

    // Each frame slept through would have drawn the picture on screen: run every frame, the window's
    // check finds none that changed what a sleeping window showed.
    engine::WakeCheck check;
    for (int i = 0; i < 5 * 60; ++i) {
        eng.frame(1.0f / 60);
        const std::string miss = check.afterFrame(eng, surface.canvas(), [this](engine::Canvas& c) { engine::SceneRenderer::draw(eng, c); });
        EXPECT_EQ(miss, "");
    }
    EXPECT_LE(check.framesRun(), uint64_t(2 * 5 / rotation::kBeatSeconds) + 2);
}

TEST_F(TurningImages, WherePicturesTurnByAnyAngleTheyAskForEveryFrame) {
    eng.loadSceneNow("welcome");
    stepSeconds(4);
    for (int i = 0; i < 30; ++i) {
        step();
        EXPECT_EQ(eng.nextChange(), 0);
    }
}
