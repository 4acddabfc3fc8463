/*
 * Drives the UI through whole engine frames with scripted pointer input, and checks clicks,
 * pressed and hovered states, layout, scrolling and a slider's fill. step() runs one frame around
 * a piece of input and tap() builds a press and release from three of them, while clicks_ counts
 * what reaches the buttons. Positions follow from anchor and offset: a button without offset is
 * centred on (270, 480) and covers 220 to 320 across and 430 to 530 down, with y growing
 * downwards. UiTest is itself a UiScene, so a test uses its own scene or makes a fresh one for
 * each case.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

using namespace engine;

namespace {

// No drawing: the UI is laid out over the default 540x960 play area, one reference unit a pixel.
struct UiScene {
    Input& in() { return engine_.input(); }
    // The script runs between beginFrame and frame, so its input is handled by that same frame.
    // Without a script the frame passes with no new input, which gives layout a chance to follow a
    // change.
    void step(const std::function<void()>& script = {}) {
        in().beginFrame();
        if (script) script();
        engine_.frame(1 / 60.f);
    }
    // Press, move and release get a frame each. scriptUp takes no position, so the move before it
    // decides where the release happens.
    void tap(Vec2 down, Vec2 up) {
        step([&] { in().scriptDown(down); });
        step([&] { in().scriptMove(up); });
        step([&] { in().scriptUp(); });
    }
    // Buttons made here add to the same clicks_ unless a test replaces onClick. The handler
    // captures this, so the scene has to outlive its buttons.
    SceneObject& button(Vec2 centreOffset = {0, 0}, SceneObject* parent = nullptr) {
        SceneObject& o = engine_.create("button", parent);
        o.add<UiRect>(Vec2{0.5f, 0.5f}, centreOffset, Vec2{100, 100});
        o.add<UiImage>("button_round");
        o.add<UiButton>([this] { ++clicks_; });
        return o;
    }

    Engine engine_;
    int clicks_ = 0;
};

class UiTest : public ::testing::Test, public UiScene {};

TEST_F(UiTest, ButtonClicks) {
    const Vec2 centre{270, 480}, outside{10, 10};
    // The release at (315, 525) lies 5 units inside the button's corner at (320, 530).
    struct Case {
        const char* name;
        std::function<void(UiScene&, SceneObject&)> setup;
        Vec2 release;
        int clicks;
    } cases[] = {
        {"press and release over it", {}, centre, 1},
        {"released elsewhere", {}, outside, 0},
        {"released at its edge", {}, {315, 525}, 1},
        {"hidden", [](UiScene&, SceneObject& b) { b.setActive(false); }, centre, 0},
        {"not interactable", [](UiScene&, SceneObject& b) { b.get<UiButton>()->interactable = false; }, centre, 0},
        {"under an input-blocking layer",
         [](UiScene& t, SceneObject&) {
             // Made after the button and stretched over the whole area, so it lies on top and
             // takes the press even though it is half transparent.
             SceneObject& layer = t.engine_.create("blocker");
             layer.add<UiRect>().stretch();
             layer.add<UiImage>("", Color{0, 0, 0, 0.5f});
         },
         centre, 0},
        {"under an image that is no raycast target",
         [](UiScene& t, SceneObject&) {
             SceneObject& layer = t.engine_.create("decor");
             layer.add<UiRect>().stretch();
             layer.add<UiImage>().raycastTarget = false;
         },
         centre, 1},
        {"blocking layer switched off",
         [](UiScene& t, SceneObject&) {
             SceneObject& layer = t.engine_.create("blocker");
             layer.add<UiRect>().stretch();
             layer.add<UiImage>().setEnabled(false);
         },
         centre, 1},
        {"pressed through its own icon",
         [](UiScene& t, SceneObject& b) {
             // The icon is a child of the button, so a press that lands on it counts for the
             // button, unlike one on the separate layers above.
             SceneObject& icon = t.engine_.create("icon", &b);
             icon.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{40, 40});
             icon.add<UiImage>("icon");
         },
         centre, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, or the blockers and switched-off buttons of one would carry
        // over into the next.
        UiScene t;
        SceneObject& b = t.button();
        if (c.setup) c.setup(t, b);
        t.tap(centre, c.release);
        EXPECT_EQ(t.clicks_, c.clicks);
        EXPECT_FALSE(b.get<UiButton>()->pressed());
    }
}

TEST_F(UiTest, PressAndReleaseInOneFrameClicksAndTopmostButtonWins) {
    SceneObject& below = button();
    int top = 0;
    // Covers 250 to 350 across, the lower button 220 to 320. x = 290 is on both, and the one made
    // later must win; x = 225 is on the lower one alone.
    SceneObject& above = button({30, 0});
    above.get<UiButton>()->onClick = [&] { ++top; };
    step([&] {
        in().scriptDown({290, 480});
        in().scriptUp();
    });
    EXPECT_EQ(top, 1);
    EXPECT_EQ(clicks_, 0);
    tap({225, 480}, {225, 480});  // only the lower one is there
    EXPECT_EQ(clicks_, 1);
    (void)below;
}

TEST_F(UiTest, LayoutFollowsButtonsAddedToOldObjectsAndDestroyedOnes) {
    // Layout remembers which objects carry a UiRect; the memory must not outlive a change.
    SceneObject& late = engine_.create("late");
    // Asks for the button before there is one, so that a remembered miss would show after the
    // attach below.
    EXPECT_EQ(late.get<UiButton>(), nullptr);
    step();
    late.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{100, 100});
    late.add<UiImage>("button_round");
    late.add<UiButton>([this] { ++clicks_; });
    ASSERT_NE(late.get<UiButton>(), nullptr);  // an earlier miss is not kept past an attach
    tap({270, 480}, {270, 480});
    EXPECT_EQ(clicks_, 1);

    SceneObject& gone = button({0, 200});
    tap({270, 680}, {270, 680});
    EXPECT_EQ(clicks_, 2);
    engine_.destroy(&gone);
    // One frame between the destruction and the tap, so layout has run without the button.
    step();
    tap({270, 680}, {270, 680});
    EXPECT_EQ(clicks_, 2);
    button({0, 200});  // a new object may take the freed slot
    tap({270, 680}, {270, 680});
    EXPECT_EQ(clicks_, 3);
}

TEST_F(UiTest, LayoutFollowsSpawnedButtonsAndNewParents) {
    // Layout remembers which UI objects start a tree; spawning and reparenting change that answer.
    SceneObject& tmpl = engine_.createTemplate("template");
    // Belongs to the template and is not itself on screen. The spawned copy keeps the handler, so
    // its clicks count in clicks_ too.
    button({0, 0}, &tmpl);
    button({0, 400});  // a live button, so the UI is laid out before the spawn
    step();
    engine_.spawn(*tmpl.child(0), {0, 0, 0}, 0, nullptr);  // nothing attached since the last layout
    tap({270, 480}, {270, 480});
    EXPECT_EQ(clicks_, 1);

    SceneObject& panel = engine_.create("panel");
    // The offset of -300 puts the panel, and the child centred on it, at y = 480 - 300 = 180.
    panel.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, -300}, Vec2{100, 100});
    SceneObject& child = button({0, 0}, &panel);
    tap({270, 180}, {270, 180});
    EXPECT_EQ(clicks_, 2);
    // The child's offset of 0 now counts from the centre of the screen, so nothing is left to
    // press at y = 180. The shift of 200 below then takes it to y = 680.
    child.setParent(nullptr, false);  // now placed on its own, from the centre
    tap({270, 180}, {270, 180});
    EXPECT_EQ(clicks_, 2);
    child.localPosition = {0, 200, 0};
    tap({270, 680}, {270, 680});
    EXPECT_EQ(clicks_, 3);
    panel.setActive(false);
    // Both places the child has had are tapped, so a layout kept from before the change would be
    // noticed.
    child.setParent(&panel, false);  // under a hidden panel: not shown
    tap({270, 680}, {270, 680});
    tap({270, 180}, {270, 180});
    EXPECT_EQ(clicks_, 3);
}

TEST_F(UiTest, ButtonShowsPressedOnlyWhileHeldOverIt) {
    SceneObject& b = button();
    step([&] { in().scriptDown({270, 480}); });
    EXPECT_TRUE(b.get<UiButton>()->pressed());
    step([&] { in().scriptMove({10, 10}); });
    EXPECT_FALSE(b.get<UiButton>()->pressed());
    // Coming back with the pointer still down is enough; the button keeps its press while the
    // pointer is away.
    step([&] { in().scriptMove({270, 480}); });
    EXPECT_TRUE(b.get<UiButton>()->pressed());
}

TEST_F(UiTest, ButtonShowsHoveredOnlyUnderARestingMouseAndWhileItTakesPresses) {
    SceneObject& b = button();
    UiButton& ub = *b.get<UiButton>();
    // The cases run in order on one button, each starting from the pointer state the last one
    // left: letting go over it makes sense only after the press before it.
    struct Case {
        const char* name;
        std::function<void(UiTest&)> script;
        bool hovered;
    } cases[] = {
        {"mouse over it", [](UiTest& t) { t.in().scriptHover({270, 480}); }, true},
        {"mouse beside it", [](UiTest& t) { t.in().scriptHover({10, 10}); }, false},
        {"held down on it", [](UiTest& t) { t.in().scriptDown({270, 480}); }, false},
        {"let go over it", [](UiTest& t) { t.in().scriptUp(); }, true},
        {"greyed out", [&](UiTest&) { ub.interactable = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        step([&] { c.script(*this); });
        EXPECT_EQ(ub.hovered(), c.hovered);
    }
    ub.interactable = true;
    step([&] { in().scriptHover({270, 480}); });
    // Hidden while hovered, so the button has no frame of its own in which to see the pointer
    // leave. The move away comes only after it is shown again.
    b.setActive(false);
    step();
    b.setActive(true);
    step([&] { in().scriptHover({10, 10}); });
    EXPECT_FALSE(ub.hovered()) << "a hover ends when the pointer moves off, also across a hiding";
}

TEST_F(UiTest, BoundMethodIsCalledOnTheTarget) {
    struct Panel : Cloneable<Panel, Behaviour> {
        int restarts = 0;
        void onCreate() override { bindMethod("restartGameButton", [this] { ++restarts; }); }
    };
    SceneObject& panelObj = engine_.create("panel");
    auto& panel = panelObj.add<Panel>();
    SceneObject& b = button();
    // Without its own handler, the button can act only through the bound name.
    b.get<UiButton>()->onClick = nullptr;
    b.get<UiButton>()->bind(panelObj.ref(), "restartGameButton");
    tap({270, 480}, {270, 480});
    EXPECT_EQ(panel.restarts, 1);
}

TEST_F(UiTest, MethodsOfAHiddenPanelAnswerAndAnUnknownNameIsLogged) {
    struct Panel : Cloneable<Panel, Behaviour> {
        int restarts = 0;
        // Binding in bindMethods and not in onCreate is what makes the name available here: this
        // panel stays under a hidden parent and its creation hook does not run, as the assertion
        // on created() confirms.
        void bindMethods() override { bindMethod("restartGameButton", [this] { ++restarts; }); }
    };
    // A copy spawned under a hidden parent: never shown, so its creation hook has not run.
    SceneObject& hidden = engine_.create("hidden");
    hidden.setActive(false);
    SceneObject& panelTemplate = engine_.createTemplate("panel");
    panelTemplate.add<Panel>();
    SceneObject& panelObj = engine_.spawn(panelTemplate, {0, 0, 0}, 0, &hidden);
    auto& panel = *panelObj.get<Panel>();
    ASSERT_FALSE(panel.created());
    auto& b = *button().get<UiButton>();
    b.onClick = nullptr;
    b.bind(panelObj.ref(), "restartGameButton");
    // Starts capturing before the first click, so the later count of one error covers both clicks:
    // none from the known name, one from the unknown.
    Log::Capture logs;
    b.click();
    EXPECT_EQ(panel.restarts, 1);
    EXPECT_EQ(logs.count(Log::Level::Error), 0u);

    b.bind(panelObj.ref(), "restartButton");
    b.click();
    EXPECT_EQ(panel.restarts, 1);
    EXPECT_TRUE(logs.contains("has no handler \"restartButton\" on \"panel\"")) << ::testing::PrintToString(logs.lines());
    EXPECT_EQ(logs.count(Log::Level::Error), 1u);
}

// A 540x400 viewport in the middle of the screen over 1000 units of content.
class ScrollTest : public UiTest {
protected:
    // The viewport covers y = 280 to 680. The content hangs by its top edge from the viewport's
    // top, so the item centred 100 below it covers y = 330 to 430 at offset 0. The closing step
    // lays everything out, so that itemTop() has a rectangle to read.
    void SetUp() override {
        SceneObject& view = engine_.create("view");
        view.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{540, 400});
        area_ = &view.add<ScrollArea>();
        SceneObject& content = engine_.create("content", &view);
        auto& cr = content.add<UiRect>(Vec2{0.5f, 0}, Vec2{0, 0}, Vec2{540, 1000});
        cr.pivot = {0.5f, 0};
        area_->content = content.ref();
        area_->contentSize = {540, 1000};
        item_ = &button({0, 0}, &content);
        item_->get<UiRect>()->setAnchor({0.5f, 0});
        item_->get<UiRect>()->position = {0, 100};  // 100 below the content's top
        step();
    }
    float itemTop() { return item_->get<UiRect>()->screenRect().y; }

    ScrollArea* area_ = nullptr;
    SceneObject* item_ = nullptr;
};

TEST_F(ScrollTest, WheelScrollsAndClamps) {
    // 1000 units of content less the 400 the viewport shows.
    EXPECT_FLOAT_EQ(area_->maxOffset(), 600);
    const float top = itemTop();
    EXPECT_FLOAT_EQ(top, 280 + 100 - 50);
    step([&] {
        in().scriptMove({270, 480});
        in().scriptWheel(-1);
    });
    EXPECT_FLOAT_EQ(area_->offset(), area_->wheelStep);
    // The offset changes in the frame of the wheel event; the item's rectangle is read after one
    // more frame.
    step();
    EXPECT_FLOAT_EQ(itemTop(), top - area_->wheelStep);
    step([&] { in().scriptWheel(-100); });
    EXPECT_FLOAT_EQ(area_->offset(), 600);
    step([&] { in().scriptWheel(100); });
    EXPECT_FLOAT_EQ(area_->offset(), 0);
    step([&] {
        in().scriptMove({270, 50});  // outside the viewport
        in().scriptWheel(-1);
    });
    EXPECT_FLOAT_EQ(area_->offset(), 0);
}

TEST_F(ScrollTest, DragScrollsWithoutClickingAndClamps) {
    // The pointer starts on the item and moves up by 100, which scrolls by 100. Returning to the
    // start brings the offset back to 0, yet the release must not count as a click.
    step([&] { in().scriptDown({270, 400}); });  // on the item
    step([&] { in().scriptMove({270, 300}); });
    EXPECT_FLOAT_EQ(area_->offset(), 100);
    step([&] { in().scriptMove({270, 400}); });  // back over the item: still a drag
    step([&] { in().scriptUp(); });
    EXPECT_EQ(clicks_, 0);
    EXPECT_FLOAT_EQ(area_->offset(), 0);

    step([&] { in().scriptDown({270, 600}); });
    // The pointer travels 2600 units up, far more than the 600 there are to scroll.
    step([&] { in().scriptMove({270, -2000}); });
    EXPECT_FLOAT_EQ(area_->offset(), 600);
    step([&] { in().scriptUp(); });

    // A small wobble stays a click.
    area_->setOffset(0);
    step();
    step([&] { in().scriptDown({270, 400}); });
    // A move of 3 and 2 units is too small to become a drag, so the offset stays at 0 and the
    // release clicks.
    step([&] { in().scriptMove({273, 402}); });
    step([&] { in().scriptUp(); });
    EXPECT_EQ(clicks_, 1);
    EXPECT_FLOAT_EQ(area_->offset(), 0);
}

TEST_F(ScrollTest, ContentOutsideTheViewportCannotBePressed) {
    area_->setOffset(300);  // the item's top is now 330 - 300 = 30, above the viewport (280)
    step();
    // y = 60 is inside the item's rectangle, 30 to 130, but above the viewport, which has to cut
    // off input there.
    tap({270, 60}, {270, 60});
    EXPECT_EQ(clicks_, 0);
}

TEST(UiSlider, FillFollowsTheValue) {
    Engine e;
    SceneObject& bar = e.create("timeBar");
    bar.add<UiRect>();
    SceneObject& fill = e.create("fill", &bar);
    auto& img = fill.add<UiImage>();
    auto& s = bar.add<UiSlider>();
    s.fillImage = &img;
    s.maxValue = 60;
    // 45 of 60 fills 0.75. The 99 below is held to the maximum of 60 and so fills the bar
    // completely.
    s.setValue(45);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.75f);
    s.setValue(99);
    EXPECT_FLOAT_EQ(s.value(), 60);
    EXPECT_FLOAT_EQ(img.fillAmount(), 1);
    s.maxValue = 0;
    // Brings the fill up to date after maxValue was assigned directly.
    s.sync();
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);  // an empty range reads as empty, not as a division by zero
}

}  // namespace
