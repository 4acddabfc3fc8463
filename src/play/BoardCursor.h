#pragma once
// Playing the board with keys or a pad. While keys lead (engine::Input::navActive) and the board takes
// presses, a cursor sits on one cell: the directions move it (diagonals with two arrows at once or
// Q/E/Z/C), holding the action key presses on the cursor's tile and moving then drags the pointer from
// tile to tile, so a chain is built by the same touch controller and rules as with a finger; letting
// go releases it. When a panel or the tutorial is up, the keys go to the UI focus instead.
//
//   BoardCursor::install(engine);   // once, before the first scene, ahead of the UI focus
#include "platform/core/Engine.h"
#include "platform/core/RectF.h"
#include "platform/device/NavStepper.h"

class BoardCursor : public engine::EngineSystem {
public:
    explicit BoardCursor(engine::Engine& e) : engine_(&e) {}
    static BoardCursor& install(engine::Engine& e);

    int column() const { return column_; }
    int row() const { return row_; }
    // The cursor's tile on screen (output pixels); empty while the cursor does not show.
    engine::RectF ring() const;

    // Keys lead on the board now: the UI focus stands aside.
    bool leads() const;

    void poll() override;
    void onGui() override;

private:
    bool boardTakesKeys() const;
    void moveChainTo();

    engine::Engine* engine_;
    engine::NavStepper stepper_;
    int column_ = 3, row_ = 3;
    bool leading_ = false, chain_ = false;
    std::string scene_;
};
