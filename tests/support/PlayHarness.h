#pragma once
// A headless play scene for tests: an engine with the game's scenes, the play scene loaded for a seeded
// level, and a pointer that presses, drags and releases over tiles through the engine's input.
#include <cstdint>
#include <functional>
#include <vector>

#include "board/Fruit.h"
#include "platform/core/Engine.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "platform/storage/Prefs.h"
#include "FreshProcess.h"
#include "WakeWatch.h"

class PlayHarness {
public:
    // Loads the play scene for `level` in a fresh engine, whose preferences get the tutorial marked as
    // seen; with `openBoard` the first frame runs and presses count. `beforeLoad` sets the engine up
    // (preferences, settings) before the scene is built.
    explicit PlayHarness(int level = 1, uint64_t seed = 7, bool openBoard = true,
                         const std::function<void(engine::Engine&)>& beforeLoad = {});

    FreshProcess process;
    engine::Engine eng;
    engine::Prefs& prefs = eng.prefs();
    WakeWatch wakes;

    // One frame of 1/60 s; scripted pointer edges are seen by that frame and cleared after it.
    void step(int frames = 1);
    // Steps until the board has settled; false if it did not within `maxFrames`.
    bool settle(int maxFrames = 900);

    engine::Vec2 screenOf(engine::ObjectRef obj) const;
    engine::Vec2 screenOfWorld(engine::Vec2 world) const;
    void press(engine::ObjectRef tile);
    void pressAt(engine::Vec2 screen);
    void moveTo(engine::ObjectRef tile);
    void release();
    // Presses on the first tile, holds `framesPerTile` frames on each tile, releases and steps once.
    void drag(const std::vector<engine::ObjectRef>& path, int framesPerTile = 2);

    static engine::ObjectRef at(int column, int row);
    static Fruit& fruit(engine::ObjectRef tile);
    // Every listed tile becomes a plain tile of `kind`, so a test paints exactly the chain it needs on top.
    static void paintBoard(int kind = 7);
    // The cells of a path that snakes along the rows from (0, 0): each one a neighbour of the one before.
    static std::vector<engine::ObjectRef> snake(int length, int fromRow = 0);

private:
    void frame();
};
