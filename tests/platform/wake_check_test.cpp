#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/NextChange.h"
#include "platform/core/Time.h"
#include "platform/core/scene.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/WakeCheck.h"
#include "platform/render/headless/HeadlessSurface.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

using namespace engine;

namespace {

// Turns its image red once `at` seconds have passed; what it answers in nextChange() is the case's.
class Blinker : public Cloneable<Blinker, Behaviour> {
public:
    enum class Says { TheTruth, Never, EveryFrame };
    Blinker(double at, Says says) : at_(at), says_(says) {}
    void onFrame() override {
        if (Time::unscaledTime() >= at_)
            if (auto* image = object().get<UiImage>()) image->color = {1, 0, 0, 1};
    }
    double nextChange() const override {
        const double left = at_ - object().engine().clock().unscaledTime;
        switch (says_) {
        case Says::TheTruth: return left > 0 ? left : kNever;
        case Says::Never: return kNever;
        case Says::EveryFrame: return 0;
        }
        return 0;
    }

private:
    double at_;
    Says says_;
};

struct Case {
    const char* name;
    Blinker::Says says;
    bool pressAtTheChange;  // input wakes a window whatever the behaviour said
    bool missed;
};

class WakeChecks : public ::testing::TestWithParam<Case> {};

TEST_P(WakeChecks, AChangeDuringASleepIsReported) {
    const Case& c = GetParam();
    Engine e;
    SceneObject& o = e.create("lamp");
    o.add<UiRect>().stretch();
    o.add<UiImage>("", Color{0, 0, 1, 1});
    o.add<Blinker>(0.5, c.says);
    HeadlessSurface surface(54, 96);
    ASSERT_TRUE(surface.ok());
    WakeCheck check;
    std::vector<std::string> misses;
    for (int i = 0; i < 60; ++i) {
        e.input().beginFrame();
        if (c.pressAtTheChange && i == 29) e.input().scriptDown({10, 10});  // the 30th frame ends at 0.5 s
        e.frame(1.0f / 60);
        const std::string miss = check.afterFrame(e, surface.canvas(), [&e](Canvas& cv) { SceneRenderer::draw(e, cv); });
        if (!miss.empty()) misses.push_back(miss);
    }
    EXPECT_EQ(o.get<UiImage>()->color.r, 1.f) << "the change happened";
    if (c.missed) {
        ASSERT_EQ(misses.size(), 1u);
        EXPECT_NE(misses[0].find("drew something new"), std::string::npos) << misses[0];
        EXPECT_NE(misses[0].find("until input"), std::string::npos) << misses[0];
    } else {
        EXPECT_TRUE(misses.empty()) << misses.front();
    }
    EXPECT_EQ(check.misses(), misses.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, WakeChecks,
                         ::testing::Values(Case{"SaysWhenItChanges", Blinker::Says::TheTruth, false, false},
                                           Case{"SaysEveryFrame", Blinker::Says::EveryFrame, false, false},
                                           Case{"SaysNever", Blinker::Says::Never, false, true},
                                           Case{"SaysNeverButAPressWakesIt", Blinker::Says::Never, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
