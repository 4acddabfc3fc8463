/*
 * Two timings of the engine with nothing drawn. One runs whole engine frames over 200 small
 * behaviours, the other runs single physics steps over a stack of tiles and ten falling ones. Both
 * build and settle their scene before the measured loop, so neither set-up nor start steps are
 * counted.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/physics/physics.h"
#include "platform/core/scene.h"

using namespace engine;

namespace {

// A typical small per-frame behaviour: reads its placement and keeps a tally.
class Tally : public Cloneable<Tally, Behaviour> {
public:
    // Shared by all instances and not reset between runs; handing it to DoNotOptimize keeps the
    // additions from being optimised away.
    static inline double total = 0;
    void onFrame() override { total += object().position().y + 1; }
};

void BM_EngineFrame_200Behaviours(benchmark::State& state) {
    Engine eng;
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = eng.create("tally");
        o.setPosition({float(i % 7), float(i / 7)});
        o.add<Tally>();
    }
    eng.frame(1.0f / 60);  // the start steps
    for (auto _ : state) {
        eng.frame(1.0f / 60);
        benchmark::DoNotOptimize(Tally::total);
    }
}
BENCHMARK(BM_EngineFrame_200Behaviours);

// A settled board of 49 tiles beside 10 tiles that keep falling onto the floor, one fixed step each.
void BM_PhysicsStep_59Bodies(benchmark::State& state) {
    constexpr float floorTop = -2.3f;
    Engine eng;
    PhysicsWorld& world = eng.addSystem<PhysicsWorld>();
    SceneObject& root = eng.create("root");
    // The box is 1 high and centred half a unit lower, which puts its upper face exactly at
    // floorTop.
    root.setPosition({0, floorTop - 0.5f});
    root.add<BoxCollider>(Vec2{24, 1});
    auto tile = [&](Vec3 at, float width) -> RigidBody& {
        SceneObject& t = eng.create("fruit");
        t.setPosition(at);
        auto& rb = t.add<RigidBody>();
        rb.setMass(2);
        rb.setFixedRotation(true);
        rb.setKeepInColumn(true);
        t.add<BoxCollider>(Vec2{width, 0.64f});
        return rb;
    };
    std::vector<RigidBody*> board;
    // Columns are 0.65 apart for tiles 0.64 wide, so neighbours start with a gap of 0.01.
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 7; ++row) board.push_back(&tile({-1.95f + 0.65f * col, 6.5f + 0.9f * row}, 0.64f));
    // Gives the board up to 1200 frames, 20 seconds of game time, and stops early once every body
    // sleeps.
    for (int f = 0; f < 1200; ++f) {
        eng.frame(1.0f / 60);
        bool asleep = true;
        for (RigidBody* rb : board) asleep = asleep && !rb->isAwake();
        if (asleep) break;
    }
    // Staggered heights keep some of them in the air at every step.
    std::vector<RigidBody*> falling;
    for (int i = 0; i < 10; ++i) falling.push_back(&tile({2.6f + 0.65f * i, 1 + 0.6f * i}, 0.62f));
    int awakeBoard = 0;
    for (auto _ : state) {
        world.fixedStep(0.02f);
        bool landed = false;
        // A tile 0.64 high rests with its centre 0.32 above the floor, at -1.98; the test at -1.9
        // catches it just before that.
        for (RigidBody* rb : falling) landed = landed || rb->object().position().y < floorTop + 0.4f;
        if (!landed) continue;
        state.PauseTiming();
        for (RigidBody* rb : falling)
            if (rb->object().position().y < floorTop + 0.4f) {
                rb->object().setPosition({rb->object().position().x, 5});
                rb->setVelocity({0, 0});
            }
        state.ResumeTiming();
    }
    // Counted after timing; 0 means the falling tiles left the whole board asleep.
    for (RigidBody* rb : board) awakeBoard += rb->isAwake();
    state.counters["boardAwakeAtEnd"] = awakeBoard;
}
BENCHMARK(BM_PhysicsStep_59Bodies);

}  // namespace
