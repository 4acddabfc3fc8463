/*
 * Plays one second of a scene whose blue image turns red at 0.5 s, and checks that WakeCheck
 * reports the change in just those cases where no request or press had called for a frame at that
 * moment. A case pairs one way of asking with an optional press and the words the report must
 * hold. Each frame takes the input first, then runs the engine, then asks the checker, whose
 * non-empty answers are collected as misses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/scene.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/WakeCheck.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

using namespace engine;

namespace {

// Turns its image red once `at` seconds have passed; what it asks for is the case's.
class Blinker : public Cloneable<Blinker, Behaviour> {
public:
    enum class Asks { AWakeUpAtTheChange, AWakeUpTooLate, EveryFrame, Nothing };
    Blinker(double at, Asks asks) : at_(at), asks_(asks) {}
    void onStart() override {
        if (asks_ == Asks::AWakeUpAtTheChange) wakeAtUnscaled(at_);
        // With at_ = 0.5 this asks for 0.75 s, the time the AsksTooLate report has to quote as
        // 0.750 s.
        if (asks_ == Asks::AWakeUpTooLate) wakeAtUnscaled(at_ + 0.25);
    }
    void onFrame() override {
        // True from at_ onwards, so red is set again on each later frame. Only the first time
        // alters the picture, hence one expected miss and not one per frame.
        if (Time::unscaledTime() >= at_)
            if (auto* image = object().get<UiImage>()) image->color = {1, 0, 0, 1};
        // Renewed on every frame, whereas the timed requests are made once, at the start.
        if (asks_ == Asks::EveryFrame) wakeNextFrame();
    }

private:
    double at_;
    Asks asks_;
};

struct Case {
    const char* name;
    Blinker::Asks asks;
    bool pressAtTheChange;  // input wakes a window whatever the behaviour asked for
    const char* missed;     // what the report of the missed frame says, or null for none
};

class WakeChecks : public ::testing::TestWithParam<Case> {};

TEST_P(WakeChecks, AChangeDuringASleepIsReported) {
    const Case& c = GetParam();
    Engine e;
    SceneObject& o = e.create("lamp");
    o.add<UiRect>().stretch();
    o.add<UiImage>("", Color{0, 0, 1, 1});
    o.add<Blinker>(0.5, c.asks);
    HeadlessSurface surface(54, 96);
    ASSERT_TRUE(surface.ok());
    WakeCheck check;
    std::vector<std::string> misses;
    // Sixty frames reach 1 s, past the late request at 0.75 s too, so a second report around that
    // time would be counted.
    for (int i = 0; i < 60; ++i) {
        e.input().beginFrame();
        if (c.pressAtTheChange && i == 29) e.input().scriptDown({10, 10});  // the 30th frame ends at 0.5 s
        e.frame(1.0f / 60);
        const std::string miss = check.afterFrame(e, surface.canvas(), [&e](Canvas& cv) { SceneRenderer::draw(e, cv); });
        if (!miss.empty()) misses.push_back(miss);
    }
    EXPECT_EQ(o.get<UiImage>()->color.r, 1.f) << "the change happened";
    if (c.missed) {
        // Fatal, so that misses[0] is read only when it exists.
        ASSERT_EQ(misses.size(), 1u);
        EXPECT_NE(misses[0].find("drew something new"), std::string::npos) << misses[0];
        EXPECT_NE(misses[0].find(c.missed), std::string::npos) << misses[0];
    } else {
        // gtest evaluates the streamed front() only on failure, when the list has an entry.
        EXPECT_TRUE(misses.empty()) << misses.front();
    }
    EXPECT_EQ(check.misses(), misses.size());
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, WakeChecks,
                         ::testing::Values(Case{"AsksForAWakeUpAtTheChange", Blinker::Asks::AWakeUpAtTheChange, false, nullptr},
                                           Case{"AsksForEveryFrame", Blinker::Asks::EveryFrame, false, nullptr},
                                           Case{"AsksTooLate", Blinker::Asks::AWakeUpTooLate, false, "until 0.750 s"},
                                           Case{"AsksNothing", Blinker::Asks::Nothing, false, "until input"},
                                           Case{"AsksNothingButAPressWakesIt", Blinker::Asks::Nothing, true, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
