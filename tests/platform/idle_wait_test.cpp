/*
 * Checks how long the frame loop may sleep without missing anything. The engine's nextChange()
 * answers with the unscaled seconds until a frame could matter, the pacer turns that into a wait,
 * and skipIdleTime() credits the slept time to the clock before the next frame runs. The table of
 * cases and the two tests after it drive an engine by hand; the FramePacer tests run a whole loop
 * against a fake window whose clock moves by sleeping. The small behaviours at the top each
 * produce one kind of pending work. The last test follows an audio source that waits for its clip
 * to be rendered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/AdNetwork.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipCache.h"
#include "platform/core/FramePacer.h"
#include "platform/animation/animation.h"
#include "platform/physics/physics.h"
#include "platform/core/scene.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Waits `seconds` of game time from its start step, then notes the wall time the test's clock reads.
class Timer : public Cloneable<Timer, Behaviour> {
public:
    explicit Timer(float s = 2, const double* wall = nullptr) : seconds(s), wall_(wall) {}
    float seconds;
    // Negative means the wait has not ended. Tests without a wall clock look just at the sign,
    // since firedAt then becomes 0.
    double firedAt = -1;
    // The wait begins in the start step, so its two seconds count from the first frame run, not
    // from add().
    void onStart() override { startRoutine(run()); }

private:
    Routine run() {
        co_await wait_seconds(seconds);
        firedAt = wall_ ? *wall_ : 0;
    }
    // Not owned. It is read when the wait ends, so the clock must still exist in any frame that
    // could resume the routine.
    const double* wall_;
};

// Its routine has no end: it resumes each frame and suspends again, so the due time must be 0 for
// as long as it lives.
class EveryFrame : public Cloneable<EveryFrame, Behaviour> {
public:
    void onStart() override { startRoutine(run()); }
    Routine run() {
        for (;;) co_await next_frame();
    }
};

// A frame step that asks for every next frame, as an animation does.
class Ticker : public Cloneable<Ticker, Behaviour> {
public:
    int frames = 0;
    void onFrame() override {
        ++frames;
        // A request holds for one frame, so it is renewed here; leaving it out would let the loop
        // sleep after the first step.
        wakeNextFrame();
    }
};

// A frame step that asks for nothing: only input wakes it.
class Watcher : public Cloneable<Watcher, Behaviour> {
public:
    // The override is there though empty: having a frame step must not by itself keep the loop
    // awake.
    void onFrame() override {}
};

// Makes the requests of a case in its start step.
class Asker : public Cloneable<Asker, Behaviour> {
public:
    // ask must hold a callable, because onStart calls it unchecked.
    explicit Asker(std::function<void(Asker&)> ask = {}) : ask_(std::move(ask)) {}
    // Handing over the behaviour itself lets the cases use lambdas without captures and still
    // reach its wake calls and its engine.
    void onStart() override { ask_(*this); }

private:
    std::function<void(Asker&)> ask_;
};

// Has no steps of its own. Being new still counts as pending work until one frame has run, which
// the case with frames = 0 relies on.
class Quiet : public Cloneable<Quiet, Behaviour> {};

struct Cover : EngineSystem {
    bool on = false;
    // While this is true, waits on game time have no due time at all, however short they are.
    bool holdsGameTime() const override { return on; }
};

struct DueCase {
    std::string name;
    // Runs before the first frame, so behaviours added here start inside that frame.
    std::function<void(Engine&)> setUp;
    double expected;  // unscaled seconds from the clock's present time; kNever for none
    int frames = 1;   // frames run before asking
};

class NextChange : public ::testing::TestWithParam<DueCase> {};

}  // namespace

TEST_P(NextChange, SaysWhenAFrameCouldNextChangeAnything) {
    const DueCase& c = GetParam();
    Engine eng;
    c.setUp(eng);
    for (int i = 0; i < c.frames; ++i) eng.frame(static_cast<float>(kFrame));
    const double due = eng.nextChange();
    // Infinity minus infinity is NaN, so "never" needs its own check instead of a tolerance.
    // Finite answers get 1e-4 of slack for the rounding of float frame steps.
    if (std::isinf(c.expected)) EXPECT_TRUE(std::isinf(due)) << due;
    else EXPECT_NEAR(due, c.expected, 1e-4);
}

// Most expectations follow from frames = 1: a wait that begins in the first frame still has its
// whole span left when the question is asked. Zero frames catches work still queued by the set-up,
// two frames outlive a single wakeNextFrame(), and 30 frames, half a second, outlast the 0.1 s
// timer and the 0.25 s clip.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextChange,
    ::testing::Values(
        DueCase{"NothingPending", [](Engine& e) { e.create("still").add<Quiet>(); }, kNever},
        DueCase{"RoutineWaitingTwoSeconds", [](Engine& e) { e.create("t").add<Timer>(2.0f); }, 2.0},
        DueCase{"RoutineWaitingAFrame", [](Engine& e) { e.create("f").add<EveryFrame>(); }, 0},
        DueCase{"HalfTimeScaleDoublesTheWait",
                [](Engine& e) {
                    // The answer is in wall time: 2 game seconds at half speed take 2 / 0.5 = 4.
                    e.clock().timeScale = 0.5f;
                    e.create("t").add<Timer>(2.0f);
                },
                4.0},
        DueCase{"StoppedTimeNeverBringsTheRoutine",
                [](Engine& e) {
                    // Game time stands still, so the routine's end is at no finite distance.
                    e.clock().timeScale = 0;
                    e.create("t").add<Timer>(2.0f);
                },
                kNever},
        DueCase{"HeldGameTimeHoldsTheRoutineBack",
                [](Engine& e) {
                    e.addSystem<Cover>().on = true;
                    e.create("t").add<Timer>(2.0f);
                },
                kNever},
        DueCase{"TheEarliestOfSeveral",
                [](Engine& e) {
                    e.create("a").add<Timer>(3.0f);
                    e.create("b").add<Timer>(0.5f);
                },
                0.5},
        DueCase{"DelayedDestruction",
                [](Engine& e) {
                    SceneObject& o = e.create("doomed");
                    // With no frame run, none of the 3 seconds has been used up.
                    e.destroy(&o, 3.0f);
                },
                3.0, 0},
        DueCase{"AStartStepPending", [](Engine& e) { e.create("new").add<Quiet>(); }, 0, 0},
        DueCase{"ASceneLoadPending",
                [](Engine& e) {
                    e.registerScene(0, {"next"}, [](Engine&) {});
                    // The load is carried out by a later frame, so the request alone must make one
                    // due at once.
                    e.loadScene("next");
                },
                0, 0},
        DueCase{"AnEmptySceneJustLoadedIsYetToBeShown",
                [](Engine& e) {
                    // The scene's builder adds nothing, so the 0 comes from the load itself and
                    // not from a new object's start step.
                    e.registerScene(0, {"next"}, [](Engine&) {});
                    e.loadScene("next");
                },
                0},
        DueCase{"AFrameStepAskingForTheNext", [](Engine& e) { e.create("tick").add<Ticker>(); }, 0},
        DueCase{"AFrameStepAskingNothing", [](Engine& e) { e.create("watch").add<Watcher>(); }, kNever},
        DueCase{"ANextFrameAskedOnceHoldsForOneFrame",
                [](Engine& e) { e.create("a").add<Asker>([](Asker& a) { a.wakeNextFrame(); }); }, kNever, 2},
        // Asked in the first frame, at 1/60 s: the time left is the asked span.
        DueCase{"ATimerOnTheGameClock", [](Engine& e) { e.create("a").add<Asker>([](Asker& a) { a.wakeAfter(2); }); },
                2.0},
        DueCase{"AGameTimerAtHalfTimeScale",
                [](Engine& e) {
                    e.clock().timeScale = 0.5f;
                    e.create("a").add<Asker>([](Asker& a) { a.wakeAfter(1); });
                },
                2.0},
        DueCase{"AGameTimerWhileGameTimeIsHeld",
                [](Engine& e) {
                    e.addSystem<Cover>().on = true;
                    e.create("a").add<Asker>([](Asker& a) { a.wakeAfter(1); });
                },
                kNever},
        DueCase{"AnUnscaledTimerKeepsToTheWall",
                [](Engine& e) {
                    // The scale is set to show that it is ignored: a timer that followed it would
                    // give 1.5 / 0.5 = 3.
                    e.clock().timeScale = 0.5f;
                    e.create("a").add<Asker>([](Asker& a) { a.wakeAfterUnscaled(1.5); });
                },
                1.5},
        DueCase{"ATimeAlreadyReachedIsTheNextFrame",
                [](Engine& e) { e.create("a").add<Asker>([](Asker& a) { a.wakeAt(a.object().engine().clock().time); }); },
                0},
        DueCase{"ATimerThatHasFallenDueIsOver",
                [](Engine& e) { e.create("a").add<Asker>([](Asker& a) { a.wakeAfter(0.1); }); }, kNever, 30},
        DueCase{"TheEarlierOfTwoTimers",
                [](Engine& e) {
                    e.create("a").add<Asker>([](Asker& a) {
                        // The shortest is asked second, so keeping either the first or the last
                        // request would give a wrong answer.
                        a.wakeAfterUnscaled(3);
                        a.wakeAfterUnscaled(1);
                        a.wakeAfterUnscaled(2);
                    });
                },
                1.0},
        DueCase{"ASwitchedOffBehaviourIsNotWoken",
                [](Engine& e) {
                    e.create("a").add<Asker>([](Asker& a) {
                        a.wakeAfter(1);
                        // Switched off after asking, so the request already made must stop
                        // counting too.
                        a.setEnabled(false);
                    });
                },
                kNever},
        DueCase{"AHiddenFrameStep",
                [](Engine& e) {
                    SceneObject& o = e.create("hidden");
                    o.add<Ticker>();
                    // The object is hidden before any frame runs, and even a behaviour that asks
                    // for each next frame must then not keep the loop awake.
                    o.setActive(false);
                },
                kNever},
        DueCase{"AnAnimationPlaying",
                [](Engine& e) {
                    auto& p = e.create("anim").add<ClipPlayer>();
                    // Keys are time and value: the scale goes from 1 to 2 over one second, so
                    // after a single frame the clip is still under way.
                    p.addClip(AnimationClip("pulse", 1)).track(AnimProperty::ScaleX).key(0, 1).key(1, 2);
                    p.play("pulse");
                },
                0},
        DueCase{"AnAnimationThatEnded",
                [](Engine& e) {
                    auto& p = e.create("anim").add<ClipPlayer>();
                    // The clip is over after about 15 of the 30 frames, and a finished player must
                    // stop asking for frames.
                    p.addClip(AnimationClip("pulse", 0.25f)).track(AnimProperty::ScaleX).key(0, 1).key(0.25f, 2);
                    p.play("pulse");
                },
                kNever, 30},
        DueCase{"AFallingBody",
                [](Engine& e) {
                    SceneObject& o = e.create("box");
                    o.add<RigidBody>();
                    o.add<BoxCollider>(Vec2{1, 1});
                },
                0},
        DueCase{"AStaticBody",
                [](Engine& e) {
                    SceneObject& o = e.create("floor");
                    // A static body does not move under gravity, so physics has nothing to step
                    // for.
                    o.add<RigidBody>().setBodyType(BodyType::Static);
                    o.add<BoxCollider>(Vec2{4, 1});
                },
                kNever},
        DueCase{"AnAdvertLoading",
                [](Engine& e) {
                    AdNetwork& ads = AdNetwork::of(e);
                    ads.loadLatency = 1.5f;
                    ads.initialize("app");
                    // Asked before the first frame, unlike the timers above, so that frame already
                    // counts against the latency: 1.5 - 1/60 is left.
                    ads.createInterstitial("unit")->load({});
                },
                1.5 - kFrame}),
    [](const ::testing::TestParamInfo<DueCase>& i) { return i.param.name; });

// A network keeps one timer: a load that ends wakes it, and it asks again for the one still under way.
TEST(NextChange, EachOfTwoLoadsUnderWayWakesTheNetwork) {
    Engine eng;
    AdNetwork& ads = AdNetwork::of(eng);
    ads.loadLatency = 1.0f;
    ads.initialize("app");
    const auto first = ads.createInterstitial("first"), second = ads.createInterstitial("second");
    // Due at 1.0 s. The second load starts after 30 frames, at 0.5 s, and is due at 1.5 s.
    first->load({});
    for (int i = 0; i < 30; ++i) eng.frame(static_cast<float>(kFrame));
    second->load({});
    // Brings the clock to 62 frames, about 1.033 s, two frames past the first load's end. What is
    // left of the second is 1.5 - 62/60 = 0.5 - 2/60.
    for (int i = 0; i < 32; ++i) eng.frame(static_cast<float>(kFrame));
    ASSERT_TRUE(first->isLoaded());
    EXPECT_NEAR(eng.nextChange(), 0.5 - 2 * kFrame, 1e-4) << "the second is due half a second after the first";
}

TEST(NextChange, IdleTimeSkippedKeepsGameTimeWithTheWallAndBringsTheRoutineInTheNextFrame) {
    Engine eng;
    auto& t = eng.create("t").add<Timer>(2.0f);
    eng.frame(static_cast<float>(kFrame));
    const double before = eng.clock().time;
    const uint64_t frames = eng.frameCount();
    // Leaves one frame time unskipped, because the frame that follows adds its own step: (2 -
    // 1/60) + 1/60 lands on the due time.
    eng.skipIdleTime(eng.nextChange() - kFrame);
    EXPECT_EQ(eng.frameCount(), frames) << "skipping runs no frame";
    // The skip moves the clock alone; the routine resumes when a frame runs.
    EXPECT_LT(t.firedAt, 0);
    eng.frame(static_cast<float>(kFrame));
    EXPECT_GE(t.firedAt, 0) << "due in the first frame after the sleep";
    EXPECT_NEAR(eng.clock().time - before, 2.0, 1e-4);
}

namespace {

// The window's side of the loop on a test clock: sleeping moves the clock, and events arrive at
// the times listed.
struct FakeWindow {
    double now = 0;
    std::vector<double> events;  // ascending
    // Counts calls of the waiting hook, whether an event or the deadline ended them.
    int eventWaits = 0;
    // The hooks capture this, so the window must stay where it is and outlive the pacer that holds
    // them. In order they tell the time, sleep until a time, and wait for an event until a time,
    // returning true if one came.
    FramePacer::Hooks hooks() {
        return {[this] { return now; }, [this](double until) { now = std::max(now, until); },
                [this](double until) {
                    ++eventWaits;
                    // An event due exactly at the deadline counts as having arrived. It is removed
                    // from the list so the next wait sees the one after it.
                    if (!events.empty() && events.front() <= until) {
                        now = std::max(now, events.front());
                        events.erase(events.begin());
                        return true;
                    }
                    // A real loop would hang here, so the test fails and the clock jumps far ahead
                    // to let runUntil() end.
                    if (std::isinf(until)) {
                        ADD_FAILURE() << "the loop would sleep for ever at " << now;
                        now += 1000;
                        return true;
                    }
                    now = until;
                    return false;
                }};
    }
};

// Runs the windowed loop, as the runner does, until the test clock passes `end`.
struct Loop {
    Engine& eng;
    FakeWindow& win;
    FramePacer pacer;
    int frames = 0;
    float longestDt = 0;
    double worstInterval = 0, worstDrift = 0;
    Loop(Engine& e, FakeWindow& w) : eng(e), win(w), pacer(kFrame, kFrame, w.hooks()) {}
    // Can be called again to go on from the present time; the frame count and the worst values
    // carry over.
    void runUntil(double end) {
        while (win.now < end) {
            const FramePacer::Frame f = pacer.next(eng.nextChange());
            // Must come before the frame. Without it the clock would lack the slept time, and a
            // routine that is due would not resume.
            eng.skipIdleTime(f.idle);
            eng.frame(f.dt);
            ++frames;
            longestDt = std::max(longestDt, f.dt);
            // The first frame has none before it to measure an interval from.
            if (frames > 1) worstInterval = std::max(worstInterval, f.interval);
            // The first frame ran one frame time ahead of the wall; game time keeps that lead.
            worstDrift = std::max(worstDrift, std::abs(eng.clock().time - (win.now + kFrame)));
        }
    }
};

}  // namespace

TEST(FramePacer, ASleepingLoopWakesInTimeForARoutine) {
    Engine eng;
    FakeWindow win;
    win.events = {3};
    Loop loop(eng, win);
    auto& t = eng.create("t").add<Timer>(2.0f, &win.now);
    loop.runUntil(3);
    EXPECT_GE(t.firedAt, 2.0 - kFrame);
    EXPECT_LE(t.firedAt, 2.0 + kFrame) << "late by more than a frame";
    EXPECT_EQ(loop.frames, 3) << "one frame to start, one when the routine is due, one for the input";
    EXPECT_LE(loop.longestDt, kFrame + 1e-6) << "no frame time jumps over the sleep";
    EXPECT_LT(loop.worstDrift, 1e-3) << "game time keeps step with the wall";
    EXPECT_LE(loop.worstInterval, 1.5 * kFrame) << "waking is never a late frame";
    // One sleep lasts until the routine and is ended by its deadline; the other follows it and is
    // ended by the event at 3.
    EXPECT_EQ(loop.pacer.sleeps(), 2u);
    EXPECT_EQ(loop.pacer.eventWakes(), 1u);
}

TEST(FramePacer, InputWakesASleepAtOnceAndTheRoutineStillComesOnTime) {
    Engine eng;
    FakeWindow win;
    win.events = {0.7, 3};
    Loop loop(eng, win);
    auto& t = eng.create("t").add<Timer>(2.0f, &win.now);
    // Stops right after the frame the input caused, with the routine's wait cut short at 0.7 s and
    // 1.3 s still to go.
    loop.runUntil(0.7);
    EXPECT_EQ(loop.pacer.eventWakes(), 1u);
    EXPECT_NEAR(win.now, 0.7, 1e-9) << "the frame for the input starts when it arrives";
    loop.runUntil(3);
    EXPECT_NEAR(t.firedAt, 2.0, kFrame);
    EXPECT_LE(loop.worstInterval, 1.5 * kFrame);
    EXPECT_LE(loop.longestDt, kFrame + 1e-6);
}

TEST(FramePacer, OnlyInputCanEndASleepWhenNothingIsDue) {
    Engine eng;
    FakeWindow win;
    // The one thing that can end the wait: nothing is due, so the pacer is given an infinite time.
    win.events = {30};
    Loop loop(eng, win);
    eng.create("still").add<Quiet>();
    loop.runUntil(30);
    EXPECT_LE(loop.frames, 3);
    EXPECT_LE(win.eventWaits, 2);
    EXPECT_NEAR(eng.clock().time, 30 + kFrame, 1e-6) << "the sleep counts as game time";
}

TEST(FramePacer, AnimationRunsAtTheCapWithoutSleeping) {
    Engine eng;
    FakeWindow win;
    Loop loop(eng, win);
    auto& tick = eng.create("tick").add<Ticker>();
    loop.runUntil(1);
    EXPECT_EQ(loop.pacer.sleeps(), 0u);
    // With the next frame asked for each time, the loop has to pace itself through the plain sleep
    // hook and not the event wait.
    EXPECT_EQ(win.eventWaits, 0);
    // One second at 60 frames a second; the slack of one covers the frames at either end.
    EXPECT_NEAR(tick.frames, 60, 1);
}

TEST(AudioSource, MusicStillRenderingComesInOnceReadyInsteadOfHoldingTheFrame) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // SDL's dummy driver lets the device open on a machine without sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine eng;
    AudioDevice& dev = eng.setAudio(std::make_unique<AudioDevice>());
    ASSERT_TRUE(dev.open());
    dev.setRecording(true);
    ClipCache::prefetch({"music_play2"});
    // The test needs a render still under way, and the clip cache is shared by the whole process.
    if (!ClipCache::rendering("music_play2")) {
        GTEST_SKIP() << "rendered already by an earlier test in this process";
    }
    auto& music = eng.create("music").add<AudioSource>("music_play2", 1.0f, true);
    music.play();
    EXPECT_TRUE(music.isPlaying()) << "playing as far as the game can tell";
    EXPECT_TRUE(dev.played().empty()) << "not handed to the device before its render is done";
    eng.frame(static_cast<float>(kFrame));
    EXPECT_GT(eng.nextChange(), 0) << "it looks now and then, not every frame";
    // Keeps running frames as the game would, with short sleeps that leave time to the render.
    while (ClipCache::rendering("music_play2")) {
        eng.frame(static_cast<float>(kFrame));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The render may end between the loop's last frame and its check, so the source gets one more
    // frame to hand the clip over.
    eng.frame(static_cast<float>(kFrame));
    ASSERT_EQ(dev.played().size(), 1u);
    EXPECT_EQ(dev.played()[0].name, "music_play2");
    EXPECT_TRUE(music.isPlaying());
    // The look it asked for last falls due once more; after that it asks for nothing.
    for (int i = 0; i < 4; ++i) eng.frame(static_cast<float>(kFrame));
    EXPECT_TRUE(std::isinf(eng.nextChange()));
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}
