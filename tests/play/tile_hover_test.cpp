// With a mouse, the tile under the pointer is drawn lighter while the board would take a press.
#include <gtest/gtest.h>

#include <functional>

#include "../support/PlayHarness.h"
#include "board/GlobalValues.h"
#include "flow/TileHover.h"
#include "platform/device/Input.h"
#include "platform/render/SpriteDisplay.h"

namespace {

// Finds the panel by name among the live objects, passing over templates so that the one toggled
// belongs to the scene; null when there is none.
engine::SceneObject* pausePanel(PlayHarness& h) {
    for (engine::SceneObject* o : h.eng.liveObjects())
        if (!o->isTemplate() && o->name() == "PauseUI") return o;
    return nullptr;
}

float lightOf(engine::ObjectRef t) { return t->get<engine::SpriteDisplay>()->brighten; }

// Counts tiles with any brightening; the null test lets empty cells of the map count as unlit.
int litTiles() {
    int n = 0;
    for (const engine::ObjectRef& t : GlobalValues::FruitMap) n += t && lightOf(t) > 0;
    return n;
}

}  // namespace

TEST(TileHover, TheTileUnderARestingMouseIsLitAndOnlyThatOne) {
    PlayHarness h;
    ASSERT_TRUE(h.settle());
    const engine::ObjectRef a = PlayHarness::at(3, 3), b = PlayHarness::at(0, 0);
    h.eng.input().scriptHover(h.screenOf(a));
    h.step();
    EXPECT_GT(lightOf(a), 0);
    EXPECT_EQ(litTiles(), 1);
    // Moving straight from one tile to another must put the first out in the same step that lights
    // the second.
    h.eng.input().scriptHover(h.screenOf(b));
    h.step();
    EXPECT_EQ(lightOf(a), 0);
    EXPECT_GT(lightOf(b), 0);
    EXPECT_EQ(litTiles(), 1);
    h.eng.input().scriptHover({2, 2});  // off the board
    h.step();
    EXPECT_EQ(litTiles(), 0);
}

TEST(TileHover, NoneWhileTheBoardTakesNoPressOrTheMouseIsDown) {
    struct Case {
        const char* name;
        std::function<void(PlayHarness&)> set, undo;
    } cases[] = {
        {"paused", [](PlayHarness&) { GlobalValues::isPause = true; },
         [](PlayHarness&) { GlobalValues::isPause = false; }},
        {"under a panel", [](PlayHarness& h) { pausePanel(h)->setActive(true); },
         [](PlayHarness& h) { pausePanel(h)->setActive(false); }},
        {"dragging", [](PlayHarness& h) { h.press(PlayHarness::at(3, 3)); }, [](PlayHarness& h) { h.release(); }},
    };
    PlayHarness h;
    ASSERT_TRUE(h.settle());
    const engine::ObjectRef a = PlayHarness::at(3, 3);
    // The cases share one board, so each undo has to restore it for the next. Each round first
    // proves the tile is lit, and the pointer then stays put, so a count of zero can only come
    // from the state just set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.eng.input().scriptHover(h.screenOf(a));
        h.step();
        ASSERT_GT(lightOf(a), 0);
        c.set(h);
        h.step();
        EXPECT_EQ(litTiles(), 0);
        c.undo(h);
        // Gives the board 30 frames to take presses again before the next round expects a lit
        // tile.
        h.step(30);
    }
}
