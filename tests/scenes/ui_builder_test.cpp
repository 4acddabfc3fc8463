// A dialog made by the UI builder, in each look: it takes every press over the screen, so nothing
// beneath it is pressed through it, and its close button runs the caller's step and then hides it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/ui.h"
#include "scenes/UiBuilder.h"

using namespace engine;

namespace {

struct Look {
    const char* name;
    const UiLook* look;
};

void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

struct UiBuilderDialog : ::testing::TestWithParam<Look> {
    Engine eng;
    UiBuilder ui{eng, *GetParam().look};
    int below = 0, closedSteps = 0;

    void step(int frames = 1, const std::function<void()>& script = {}) {
        for (int i = 0; i < frames; ++i) {
            eng.input().beginFrame();
            if (script && i == 0) script();
            eng.frame(1 / 60.f);
        }
    }
    void tap(Vec2 at) {
        step(1, [&] { eng.input().scriptDown(at); });
        step(1, [&] { eng.input().scriptUp(); });
    }
};

TEST_P(UiBuilderDialog, TakesThePressesOverTheScreenUntilItsCloseButtonHidesIt) {
    SceneObject& screen = ui.cover(nullptr, "Screen");
    ui.button(&screen, "Below", "Below", "button_wide", {0.5f, 0.5f}, {0, 0}, {540, 960}, [this] { ++below; });
    SceneObject& card = ui.dialog(&screen, "Dialog", "Title", {400, 400}, {0, 0});
    SceneObject& dialog = *card.parent();
    SceneObject& close = ui.closeButton(card, [&] {
        EXPECT_TRUE(dialog.activeSelf()) << "the caller's step runs before the dialog hides";
        ++closedSteps;
    });
    step(30);  // the dialog has come in and stands
    const Vec2 middle{270, 480}, besideTheCard{270, 850};
    const Vec2 closeAt = close.get<UiRect>()->screenRect().center();

    for (Vec2 at : {middle, besideTheCard}) tap(at);
    EXPECT_EQ(below, 0) << "pressed through the dialog";

    tap(closeAt);
    EXPECT_EQ(closedSteps, 1);
    EXPECT_FALSE(dialog.activeSelf());
    tap(middle);
    EXPECT_EQ(below, 1) << "the hidden dialog still takes presses";
}

INSTANTIATE_TEST_SUITE_P(Looks, UiBuilderDialog,
                         ::testing::Values(Look{"menu", &uilook::kMenu}, Look{"play", &uilook::kPlay}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
