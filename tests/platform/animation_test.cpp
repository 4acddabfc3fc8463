/*
 * Tests keyframe animation: tracks interpolate between keys, clips bundle tracks with timed
 * events, and a ClipPlayer applies them to its object and named children. The fixture builds one
 * popup with a moving clip and a resting clip, then steps the engine in small fixed frames, so
 * positions can be worked out by hand from the elapsed game time. Events arrive through methods
 * bound by name on the same object.
 */
#include <gtest/gtest.h>

#include "platform/animation/animation.h"
#include "platform/core/scene.h"

using namespace engine;

namespace {

// Counts the animation events that reach the object, with the text parameter of the last one.
struct Receiver : Cloneable<Receiver, Behaviour> {
    int hits = 0;
    std::string lastParameter;
    void onCreate() override {
        bindMethod("Hit", [this] {
            ++hits;
            // The bound method takes no argument, so the event's text has to be fetched from the
            // player while the event is firing.
            if (auto* p = object().get<ClipPlayer>(); p && p->firingEvent()) lastParameter = p->firingEvent()->stringParameter;
        });
    }
};

class ClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        obj_ = &engine_.create("popup");
        engine_.create("Label", obj_);
        receiver_ = &obj_->add<Receiver>();
        player_ = &obj_->add<ClipPlayer>();
        AnimationClip move("move", 1);
        move.track(AnimProperty::PositionX).key(0, 0).key(1, 10);
        // The label's last key is at 0.5, so for the second half of the clip its scale holds at 3
        // while x keeps moving.
        move.track(AnimProperty::ScaleY, "Label").key(0, 1).key(0.5f, 3);
        move.event(0.5f, "Hit", "pop");
        player_->addClip(move);
        AnimationClip rest("rest", 1);
        // A single key makes x a constant 20, which gives cross-fades a target that does not move.
        rest.track(AnimProperty::PositionX).key(0, 20);
        player_->addClip(rest);
    }
    void run(float seconds, float dt = 0.05f) {
        // The small slack absorbs rounding in the summed steps: run(0.45f) makes nine frames,
        // where a sum falling just short of 0.45 would otherwise add a tenth.
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine_.frame(dt);
    }

    Engine engine_;
    SceneObject* obj_ = nullptr;
    Receiver* receiver_ = nullptr;
    ClipPlayer* player_ = nullptr;
};

TEST_F(ClipPlayerTest, SampleAppliesThePoseWithoutPlaying) {
    struct Case {
        float t, x, labelScale;
    } cases[] = {{0, 0, 1}, {0.25f, 2.5f, 2}, {0.75f, 7.5f, 3}, {5, 10, 3}, {-1, 0, 1}};
    // At 0.25 the label is half way from 1 to 3, so 2. Times outside the clip, 5 and -1, take the
    // pose at the nearer end.
    for (auto c : cases) {
        ASSERT_TRUE(player_->sample("move", c.t));
        EXPECT_FLOAT_EQ(obj_->localPosition.x, c.x) << c.t;
        EXPECT_FLOAT_EQ(obj_->findChild("Label")->localScale.y, c.labelScale) << c.t;
    }
    EXPECT_FALSE(player_->playing());
    EXPECT_EQ(receiver_->hits, 0);
    EXPECT_FALSE(player_->sample("missing", 0));
}

TEST_F(ClipPlayerTest, PlaysInGameTimeFiresEventsOnceAndStopsAtTheEnd) {
    ASSERT_TRUE(player_->play("move"));
    // Stops at 0.45, just short of the event at 0.5; the next two frames reach 0.55 and cross it
    // once.
    run(0.45f);
    EXPECT_NEAR(obj_->localPosition.x, 4.5f, 1e-4f);
    EXPECT_EQ(receiver_->hits, 0);
    run(0.1f);
    EXPECT_EQ(receiver_->hits, 1);
    EXPECT_EQ(receiver_->lastParameter, "pop");
    engine_.clock().timeScale = 0.5f;
    run(0.2f);  // 0.1 s of game time
    EXPECT_NEAR(player_->normalizedTime(), 0.65f, 1e-4f);
    engine_.clock().timeScale = 1;
    run(1);
    EXPECT_FALSE(player_->playing());
    EXPECT_FLOAT_EQ(obj_->localPosition.x, 10);
    EXPECT_FLOAT_EQ(player_->normalizedTime(), 1);
    EXPECT_EQ(receiver_->hits, 1);
}

TEST_F(ClipPlayerTest, LoopingClipFiresEachPassAndHiddenPlayerWaits) {
    player_->clip("move")->loop = true;
    player_->play("move");
    // Passes are counted, not wrapped: the normalized time reads 2.6 while x shows the pose at
    // 0.6. Were time to run on while hidden, the event at 3.5 would fire a fourth time.
    run(2.6f);
    EXPECT_EQ(receiver_->hits, 3);  // at 0.5, 1.5 and 2.5
    EXPECT_TRUE(player_->playing());
    EXPECT_NEAR(obj_->localPosition.x, 6, 1e-3f);
    obj_->setActive(false);
    run(1);
    EXPECT_EQ(receiver_->hits, 3);
    EXPECT_NEAR(player_->normalizedTime(), 2.6f, 1e-3f);
}

// A playing clip asks for every frame while it moves, and for none while it cannot: held at speed 0,
// or with the game clock standing still, from which it goes on as soon as game time moves.
TEST_F(ClipPlayerTest, AsksForFramesOnlyWhileItCanMove) {
    player_->clip("move")->loop = true;
    player_->play("move");
    run(0.2f);
    EXPECT_EQ(engine_.nextChange(), 0);
    struct Case {
        const char* what;
        float speed, timeScale;
    } still[] = {{"speed 0", 0, 1}, {"time scale 0", 1, 0}};
    for (const Case& c : still) {
        player_->speed = c.speed;
        engine_.clock().timeScale = c.timeScale;
        // These frames let the player notice that it cannot move and stop asking for more.
        run(0.1f);
        const float x = obj_->localPosition.x;
        EXPECT_EQ(engine_.nextChange(), kNever) << c.what;
        run(0.5f);
        EXPECT_FLOAT_EQ(obj_->localPosition.x, x) << c.what;
        player_->speed = 1;
        engine_.clock().timeScale = 1;
        if (c.speed == 0) player_->wakeNextFrame();  // who sets a speed from 0 asks for the frame
        EXPECT_NEAR(engine_.nextChange(), 0, 1e-5) << c.what;
        run(0.1f);
        // Only the last 0.1 s counts, at 10 units a second: x goes from 2 to 3, then from 3 to 4
        // in the second case. Catching up on the held 0.5 s would add 5 more.
        EXPECT_NEAR(obj_->localPosition.x, x + 1, 1e-3f) << c.what;
        EXPECT_EQ(engine_.nextChange(), 0) << c.what;
    }
}

TEST_F(ClipPlayerTest, CrossFadeBlendsFromTheCurrentPose) {
    player_->sample("move", 0.5f);  // x = 5
    ASSERT_TRUE(player_->crossFade("rest", 0.2f));
    EXPECT_FLOAT_EQ(obj_->localPosition.x, 5);
    run(0.1f);
    EXPECT_NEAR(obj_->localPosition.x, 12.5f, 1e-3f);  // half way from 5 to 20
    run(0.2f);
    EXPECT_FLOAT_EQ(obj_->localPosition.x, 20);
    EXPECT_EQ(player_->currentClip(), "rest");
    EXPECT_FALSE(player_->crossFade("missing", 0.2f));
}

TEST_F(ClipPlayerTest, EventCanSwitchClipsAndPlayOnStartRunsOnEveryShow) {
    struct Chainer : Cloneable<Chainer, Behaviour> {
        void onCreate() override {
            // Switches clips from inside the player's own event, while it is still advancing the
            // clip being replaced.
            bindMethod("Hit", [this] { object().get<ClipPlayer>()->crossFade("rest", 0.2f); });
        }
    };
    obj_->add<Chainer>();
    player_->play("move");
    run(0.7f);
    EXPECT_TRUE(player_->isPlaying("rest"));

    SceneObject& fx = engine_.create("effect");
    fx.setActive(false);
    auto& p = fx.add<ClipPlayer>();
    p.addClip(AnimationClip("pulse", 1)).track(AnimProperty::ScaleX).key(0, 0).key(1, 2);
    // Set while the object is hidden, so showing it is what starts the clip, before any frame
    // runs.
    p.playOnStart = "pulse";
    fx.setActive(true);
    EXPECT_TRUE(p.isPlaying("pulse"));
    run(1.5f);
    EXPECT_FALSE(p.playing());
    fx.setActive(false);
    fx.setActive(true);
    EXPECT_TRUE(p.isPlaying("pulse"));
    // The finished pass left the scale at 2; showing the object again applies the first pose at
    // once.
    EXPECT_FLOAT_EQ(fx.localScale.x, 0);
}

TEST(AnimationTrack, KeysStayInOrderAndHoldAtTheEnds) {
    AnimationTrack t;
    // Keys are added out of order on purpose. Sorted they run 0, 20, 10, so 0.25 gives 10 and 0.75
    // gives 15.
    t.key(1, 10).key(0, 0).key(0.5f, 20);
    EXPECT_FLOAT_EQ(t.evaluate(0.25f), 10);
    EXPECT_FLOAT_EQ(t.evaluate(0.75f), 15);
    EXPECT_FLOAT_EQ(t.evaluate(-3), 0);
    EXPECT_FLOAT_EQ(t.evaluate(3), 10);
    EXPECT_FLOAT_EQ(AnimationTrack{}.evaluate(1), 0);
}

}  // namespace
