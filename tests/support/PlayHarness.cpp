/*
 * Drives the play scene one frame at a time and turns a test's gestures into scripted pointer
 * input. Pressing, moving and releasing each script one pointer event, then run a frame through
 * step(), which first tells the wake watch that a new step begins. The maps and level are global,
 * so constructing another harness overwrites them.
 */
#include "PlayHarness.h"

#include "board/BoardCheck.h"
#include "levels/Data.h"
#include "levels/PlayerInfo.h"
#include "board/GlobalValues.h"
#include "platform/render/MainCamera.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"
#include "scenes/Scenes.h"

PlayHarness::PlayHarness(int level, uint64_t seed, bool openBoard, const std::function<void(engine::Engine&)>& beforeLoad) {
    prefs.setInt(PlayerInfo::TUTORIAL_KEY, 0);
    // Runs after the tutorial preference is set, so it can override it, and before seeding, so
    // random draws it makes don't shift the seeded sequence.
    if (beforeLoad) beforeLoad(eng);
    engine::Random::seed(seed);
    GlobalValues::Maps = Data::DefaultRecords();
    GlobalValues::level = level;
    registerAllScenes(eng);
    eng.loadSceneNow("Play");
    if (openBoard) step();
}

void PlayHarness::step(int frames) {
    wakes.stepBegins();
    for (int i = 0; i < frames; ++i) frame();
}

bool PlayHarness::settle(int maxFrames) {
    wakes.stepBegins();
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before each frame, so a board already at rest costs none; the check after the
        // loop covers the last frame.
        if (BoardCheck::settled()) return true;
        frame();
    }
    return BoardCheck::settled();
}

void PlayHarness::frame() {
    eng.frame(1.0f / 60);
    wakes.afterFrame(eng);
    eng.input().beginFrame();
}

engine::Vec2 PlayHarness::screenOfWorld(engine::Vec2 world) const {
    auto* cam = engine::MainCamera::current(const_cast<engine::Engine&>(eng));
    return cam ? cam->worldToScreen(world) : world;
}

engine::Vec2 PlayHarness::screenOf(engine::ObjectRef obj) const {
    const engine::Vec3 p = obj->position();
    return screenOfWorld({p.x, p.y});
}

void PlayHarness::press(engine::ObjectRef tile) { pressAt(screenOf(tile)); }

void PlayHarness::pressAt(engine::Vec2 screen) {
    eng.input().scriptDown(screen);
    step();
}

void PlayHarness::moveTo(engine::ObjectRef tile) {
    eng.input().scriptMove(screenOf(tile));
    step();
}

void PlayHarness::release() {
    eng.input().scriptUp();
    step();
}

void PlayHarness::drag(const std::vector<engine::ObjectRef>& path, int framesPerTile) {
    if (path.empty()) return;
    press(path.front());
    // The press already ran one frame. With 2 frames per tile, a three-tile path takes 2 + 2 + 2
    // frames plus one for the release.
    step(framesPerTile - 1);
    for (size_t i = 1; i < path.size(); ++i) {
        moveTo(path[i]);
        step(framesPerTile - 1);
    }
    release();
}

engine::ObjectRef PlayHarness::at(int column, int row) { return BoardCheck::tileAt(column, row); }

Fruit& PlayHarness::fruit(engine::ObjectRef tile) { return *Fruit::of(tile); }

void PlayHarness::paintBoard(int kind) {
    for (const auto& e : GlobalValues::FruitMap) {
        fruit(e).type = kind;
        fruit(e).FruitPower = 0;
    }
}

std::vector<engine::ObjectRef> PlayHarness::snake(int length, int fromRow) {
    std::vector<engine::ObjectRef> out;
    for (int i = 0; i < length; ++i) {
        const int r = fromRow + i / 7;
        const int k = i % 7;
        // Odd rows run backwards: from row 0, i = 6 is (6, 0), i = 7 is (6, 1) and i = 8 is (5,
        // 1).
        out.push_back(at((r - fromRow) % 2 == 0 ? k : 6 - k, r));
    }
    return out;
}
