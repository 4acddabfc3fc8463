// Playing with keys: SDL key events through the engine's input reach the board's cursor, which builds
// chains through the same pointer path and rules as a finger; the arrows' repeat and chords.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "../support/PlayHarness.h"
#include "board/Fruit.h"
#include "levels/PlayReport.h"
#include "platform/device/NavStepper.h"
#include "platform/device/Input.h"
#include "platform/ui/UiFocus.h"
#include "play/Autoplayer.h"
#include "play/BoardCursor.h"
#include "board/GlobalValues.h"

namespace {

void key(PlayHarness& h, SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    h.eng.input().feedSdlEvent(e, engine::WindowMetrics{540, 960, 540, 960});
}

// Taps a key: down in one frame, up in the next, then a few frames for the cursor to take the step.
void tap(PlayHarness& h, SDL_Keycode k) {
    key(h, k, true);
    h.step();
    key(h, k, false);
    h.step(engine::NavStepper::kChordFrames + 1);
}

SDL_Keycode keyFor(int dc, int dr) {
    if (dc == 0) return dr > 0 ? SDLK_UP : SDLK_DOWN;
    if (dr == 0) return dc > 0 ? SDLK_RIGHT : SDLK_LEFT;
    if (dr > 0) return dc > 0 ? SDLK_e : SDLK_q;
    return dc > 0 ? SDLK_c : SDLK_z;
}

// Walks the cursor to a cell one key at a time (diagonals first).
void walkTo(PlayHarness& h, const BoardCursor& cursor, int column, int row) {
    for (int guard = 0; guard < 20 && (cursor.column() != column || cursor.row() != row); ++guard) {
        const int dc = (column > cursor.column()) - (column < cursor.column());
        const int dr = (row > cursor.row()) - (row < cursor.row());
        tap(h, keyFor(dc, dr));
    }
}

struct Cell {
    int column, row;
};

std::vector<Cell> cellsOf(const std::vector<engine::ObjectRef>& chain) {
    std::vector<Cell> out;
    for (const auto& t : chain) out.push_back({int(Fruit::of(t)->positionMap.x), int(Fruit::of(t)->positionMap.y)});
    return out;
}

// One chain played with keys alone: walk to its first tile, hold Space, step along it, let go.
void playChain(PlayHarness& h, const BoardCursor& cursor, const std::vector<Cell>& cells) {
    walkTo(h, cursor, cells[0].column, cells[0].row);
    key(h, SDLK_SPACE, true);
    h.step(2);
    for (size_t i = 1; i < cells.size(); ++i) tap(h, keyFor(cells[i].column - cells[i - 1].column, cells[i].row - cells[i - 1].row));
    key(h, SDLK_SPACE, false);
    h.step();
}

struct KeysHarness : PlayHarness {
    KeysHarness() : PlayHarness(1, 11, false), cursor(BoardCursor::install(eng)) {
        engine::UiFocus::of(eng);
        step();
    }
    BoardCursor& cursor;
};

}  // namespace

TEST(KeyboardPlay, AChainOfKeysClearsAndScoresAsADragWould) {
    KeysHarness h;
    ASSERT_TRUE(h.settle());
    PlayHarness::paintBoard(2);
    // Five cells of kind 2 in an L with a diagonal step; the rest another kind.
    for (const auto& e : GlobalValues::FruitMap) Fruit::of(e)->type = 5;
    const std::vector<Cell> path = {{1, 1}, {2, 2}, {3, 2}, {3, 3}, {2, 4}};
    for (const Cell& c : path) Fruit::of(PlayHarness::at(c.column, c.row))->type = 2;
    EXPECT_EQ(h.cursor.ring().w, 0) << "no cursor before a key is used";
    tap(h, SDLK_LEFT);
    EXPECT_GT(h.cursor.ring().w, 0) << "the first key shows the cursor";
    EXPECT_EQ(h.cursor.column(), 3) << "and does not move it";
    playChain(h, h.cursor, path);
    h.step(40);
    EXPECT_EQ(GlobalValues::Score, 5 * 10);
    // The mouse takes over: the cursor hides.
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 10, m.motion.y = 10;
    h.eng.input().feedSdlEvent(m, engine::WindowMetrics{540, 960, 540, 960});
    h.step();
    EXPECT_EQ(h.cursor.ring().w, 0);
}

TEST(KeyboardPlay, ALevelIsWonWithKeysAlone) {
    KeysHarness h;
    const int target = GlobalValues::TargetScore;
    ASSERT_GT(target, 0);
    // Chains of any length a person at a keyboard would find, until the clock runs out.
    for (int frames = 0; frames < 60 * 140 && !GlobalValues::isWinUI && !GlobalValues::isGameoverUI;) {
        if (!h.settle(120)) {
            frames += 120;
            continue;
        }
        const auto chain = Autoplayer::longestChainWithin(std::vector<bool>(49, true), 8);
        if (chain.size() < 3) {
            h.step(10);
            frames += 10;
            continue;
        }
        playChain(h, h.cursor, cellsOf(chain));
        frames += 60;
    }
    h.step(600);
    EXPECT_GT(PlayReport::current()->chains, 10);
    EXPECT_GE(GlobalValues::Score, target);
    EXPECT_TRUE(GlobalValues::isWinUI);
    EXPECT_GT(GlobalValues::Stars, 0);
}

TEST(NavStepper, StepsRepeatsAndChords) {
    engine::Input in;
    engine::NavStepper st;
    double t = 0;
    auto frame = [&] {
        const auto s = st.update(in, t);
        in.beginFrame();
        t += 1.0 / 60;
        return std::pair{s.dx, s.dy};
    };
    using P = std::pair<int, int>;
    // One arrow: a step once the chord wait is over, then nothing until the repeat starts.
    in.scriptNavDown(engine::Input::NavRight);
    std::vector<P> got;
    for (int i = 0; i < 60; ++i) got.push_back(frame());
    int steps = 0;
    for (const P& p : got) steps += p != P{0, 0};
    EXPECT_EQ(got[engine::NavStepper::kChordFrames - 1], (P{1, 0}));
    int expected = 1;
    const double first = (engine::NavStepper::kChordFrames - 1) / 60.0;
    for (double at = first + engine::NavStepper::kRepeatDelay; at <= 59 / 60.0 + 1e-9; at += engine::NavStepper::kRepeatEvery)
        ++expected;
    EXPECT_EQ(steps, expected);
    // Nothing between the first step and the repeat delay.
    for (int i = engine::NavStepper::kChordFrames; i < int(first * 60 + engine::NavStepper::kRepeatDelay * 60) - 1; ++i)
        EXPECT_EQ(got[size_t(i)], (P{0, 0})) << i;
    in.scriptNavUp(engine::Input::NavRight);
    frame();
    // Up, then Right a frame later: one diagonal step, not two.
    in.scriptNavDown(engine::Input::NavUp);
    P a = frame();
    in.scriptNavDown(engine::Input::NavRight);
    P b = frame();
    EXPECT_EQ(a, (P{0, 0}));
    EXPECT_EQ(b, (P{1, -1}));
    in.scriptNavUp(engine::Input::NavUp | engine::Input::NavRight);
    frame();
    // A tap shorter than the wait still steps; a diagonal key steps at once.
    in.scriptNavDown(engine::Input::NavDown);
    P c = frame();
    in.scriptNavUp(engine::Input::NavDown);
    P d = frame();
    EXPECT_EQ(c, (P{0, 0}));
    EXPECT_EQ(d, (P{0, 1}));
    in.scriptNavDown(engine::Input::NavDownLeft);
    EXPECT_EQ(frame(), (P{-1, 1}));
}

namespace {

void pad(PlayHarness& h, const SDL_Event& e) { h.eng.input().feedSdlEvent(e, engine::WindowMetrics{540, 960, 540, 960}); }

void padButton(PlayHarness& h, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    pad(h, e);
}

void stick(PlayHarness& h, int16_t x, int16_t y) {
    for (auto [axis, v] : {std::pair{SDL_CONTROLLER_AXIS_LEFTX, x}, std::pair{SDL_CONTROLLER_AXIS_LEFTY, y}}) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = uint8_t(axis);
        e.caxis.value = v;
        pad(h, e);
    }
}

}  // namespace

// A pad: the d-pad and the left stick (diagonals too) move the cursor, A held builds the chain, Start
// pauses the level and B then acts as the back key.
TEST(Gamepad, DpadAndStickBuildAChainAndStartPauses) {
    KeysHarness h;
    ASSERT_TRUE(h.settle());
    for (const auto& e : GlobalValues::FruitMap) Fruit::of(e)->type = 5;
    // From the cursor's start (3, 3): right on the d-pad, then the stick up-right and up.
    const std::vector<Cell> path = {{3, 3}, {4, 3}, {5, 4}, {5, 5}};
    for (const Cell& c : path) Fruit::of(PlayHarness::at(c.column, c.row))->type = 2;
    // The first press only shows the cursor.
    padButton(h, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    h.step();
    padButton(h, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    h.step(engine::NavStepper::kChordFrames + 1);
    ASSERT_EQ(h.cursor.column(), 3);
    padButton(h, SDL_CONTROLLER_BUTTON_A, true);
    h.step(2);
    padButton(h, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    h.step();
    padButton(h, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    h.step(engine::NavStepper::kChordFrames + 1);
    stick(h, 30000, -30000);
    h.step(engine::NavStepper::kChordFrames + 1);
    stick(h, 0, 0);
    h.step();
    stick(h, 0, -30000);
    h.step(engine::NavStepper::kChordFrames + 1);
    stick(h, 0, 0);
    h.step();
    EXPECT_EQ(h.cursor.column(), 5);
    EXPECT_EQ(h.cursor.row(), 5);
    padButton(h, SDL_CONTROLLER_BUTTON_A, false);
    h.step(40);
    EXPECT_EQ(GlobalValues::Score, 4 * 10);
    padButton(h, SDL_CONTROLLER_BUTTON_START, true);
    h.step();
    padButton(h, SDL_CONTROLLER_BUTTON_START, false);
    h.step(90);
    EXPECT_TRUE(GlobalValues::isPause);
    EXPECT_EQ(h.cursor.ring().w, 0) << "the pause panel has the keys";
}
