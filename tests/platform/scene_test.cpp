#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/animation/animation.h"
#include "platform/core/scene.h"
#include "platform/ui/UiButton.h"

using namespace engine;

namespace {

// Points at the running fixture's log, so a Recorder copied by a spawn writes there without being
// handed anything. It is null outside a SceneTest, and hooks then leave no trace.
std::vector<std::string>* journal = nullptr;

// Records every hook it gets, tagged with its label.
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    explicit Recorder(std::string l = "") : label(std::move(l)) {}
    std::string label;
    int frames = 0;
    void note(const char* what) {
        if (journal) journal->push_back(label + ":" + what);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void onFrame() override {
        ++frames;
        note("frame");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onSceneLoaded() override { note("loaded"); }
};

// TearDown clears the pointer before the members are destroyed. Since log is declared after eng it
// goes first, and a hook running while eng is torn down would otherwise append to a dead vector.
struct SceneTest : ::testing::Test {
    Engine eng;
    std::vector<std::string> log;
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // Each step is 1/60 s of unscaled time, so 60 steps make one second at time scale 1. The frame
    // counts in the tests below rest on this.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) eng.frame(1.0f / 60);
    }
};

}  // namespace

TEST_F(SceneTest, LifecycleOrderAcrossASceneBuildAndHiddenObjects) {
    eng.registerScene(0, {"first"}, [](Engine& e) {
        e.create("a").add<Recorder>("a");
        // Hidden before the behaviour is added: adding to an active object runs create and enable
        // at once, as the entries for a and b show.
        auto& hidden = e.create("h");
        hidden.setActive(false);
        hidden.add<Recorder>("h");
        e.create("b").add<Recorder>("b");
    });
    eng.loadSceneNow("first");
    // Create and enable come in pairs as each object is built, while loaded waits until the whole
    // scene stands. Nothing is logged for h.
    EXPECT_EQ(log, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable", "a:loaded", "b:loaded"}));
    log.clear();
    step();
    // Both starts come before the first frame hook, so a behaviour's first frame can count on the
    // others having started.
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:start", "a:frame", "b:frame"}));
    log.clear();

    // The hidden object's behaviour is created and started only once it is shown.
    eng.find("h");
    EXPECT_EQ(eng.find("h"), nullptr) << "hidden objects are not found by name";
    // The name lookup skips hidden objects, so h has to be picked out of the full object list.
    for (SceneObject* o : eng.liveObjects())
        if (o->name() == "h") o->setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"h:create", "h:enable"}));
    log.clear();
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"h:start", "a:frame", "h:frame", "b:frame"}))
        << "frame steps follow creation order, not start order";
    log.clear();

    // Destruction is deferred to the end of the frame: this frame's step still runs.
    SceneObject* a = eng.find("a");
    // The handle is taken before the destruction, because the plain pointer dangles once the frame
    // has ended.
    ObjectRef aRef = a->ref();
    eng.destroy(a);
    EXPECT_TRUE(aRef.alive());
    step();
    EXPECT_FALSE(aRef.alive());
    EXPECT_EQ(log, (std::vector<std::string>{"a:frame", "h:frame", "b:frame", "a:disable", "a:destroy"}));
}

// Follows one behaviour through both ways of silencing it: its own switch and its object's
// visibility. Each gives one disable and later one enable, but start appears only once in the log,
// since waking again is not a new start.
TEST_F(SceneTest, SwitchingOffAndHidingCallTheHooksAndStopFrames) {
    auto& o = eng.create("o");
    auto& r = o.add<Recorder>("o");
    step(2);
    r.setEnabled(false);
    step(2);
    // Two frames before the switch and none in the two steps after it.
    EXPECT_EQ(r.frames, 2);
    r.setEnabled(true);
    // The behaviour stays switched on here; hiding its object alone brings the second disable.
    o.setActive(false);
    step();
    o.setActive(true);
    step();
    // The hidden step adds nothing and the step after showing adds one: 2 + 0 + 1.
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"o:create", "o:enable", "o:start", "o:frame", "o:frame", "o:disable",
                                             "o:enable", "o:disable", "o:enable", "o:frame"}));
}

// Scenes 0 and 1 replace each other while a handle into the first is held. The object marked as
// kept survives the change, and the handle to x stays dead even when new objects are created that
// could occupy its slot.
TEST_F(SceneTest, HandlesReadMissingAfterDestructionAndSceneLoadsAndSlotReuse) {
    eng.registerScene(0, {"s", "S"}, [](Engine& e) { e.create("x"); });
    eng.registerScene(1, {"t"}, [](Engine& e) { e.create("y"); });
    eng.loadSceneNow(0);
    ObjectRef x = eng.find("x")->ref();
    auto& kept = eng.create("kept");
    eng.keepAcrossLoads(kept);
    eng.loadScene("t");
    EXPECT_TRUE(x.alive()) << "a load waits for the end of the frame";
    step();
    EXPECT_FALSE(x.alive());
    EXPECT_TRUE(kept.ref().alive());
    EXPECT_EQ(eng.activeSceneName(), "t");
    // A new object may take the freed slot; the old handle must not see it.
    for (int i = 0; i < 4; ++i) eng.create("filler");
    EXPECT_FALSE(x.alive());
    eng.loadScene("S");  // a second name of scene 0
    step();
    // Loading scene 0 again runs its builder anew, so this x is a new object, and y went with
    // scene 1.
    EXPECT_NE(eng.find("x"), nullptr);
    EXPECT_EQ(eng.find("y"), nullptr);
}

// Index and generation alone can't tell engines apart, since each engine's first object gets the
// same pair. The checks show that a handle is also bound to its engine: it reads as missing once
// that engine is gone, and other engines refuse its id.
TEST(EngineHandles, ResolveOnlyInTheEngineThatIssuedThem) {
    ObjectRef fromGone;
    {
        Engine first;
        fromGone = first.create("a").ref();
        ASSERT_TRUE(fromGone.alive());
    }
    // The same slot and generation in a fresh engine (likely at the same address) is another object.
    Engine second;
    SceneObject& b = second.create("b");
    // These two equalities are the precondition of the test: without them the refusals below would
    // prove nothing.
    EXPECT_EQ(b.id().index, fromGone.id().index);
    EXPECT_EQ(b.id().generation, fromGone.id().generation);
    EXPECT_FALSE(fromGone.alive());
    EXPECT_EQ(second.resolve(fromGone.id()), nullptr);

    // Two live engines: a handle reaches its own engine's object whichever engine is current.
    Engine third;
    SceneObject& c = third.create("c");
    // Taken from an object of second while third, built later, is the current engine. The handle
    // still has to find its way back to second.
    const ObjectRef toB = b.ref();
    EXPECT_EQ(toB.get(), &b);
    EXPECT_EQ(c.ref().get(), &c);
    EXPECT_EQ(third.resolve(toB.id()), nullptr) << "another engine's handle is refused";
    EXPECT_EQ(ObjectRef().get(), nullptr);
}

// Holds handles while the object table grows and while the current engine switches back and forth.
// A handle must not depend on where the table lay in memory, nor on which engine was current when
// it was issued.
TEST(EngineHandles, KeepResolvingAsTablesGrowAndTheCurrentEngineChanges) {
    Engine outer;
    SceneObject& first = outer.create("first");
    const ObjectRef toFirst = first.ref();
    // Enough objects to move the table several times, also after it was published at a large size:
    // early and late handles still find theirs, and a freed slot reads as missing.
    std::vector<ObjectRef> many;
    for (int i = 0; i < 3000; ++i) many.push_back(outer.create("n" + std::to_string(i)).ref());
    // Made current again when it already holds 3001 objects; the 6000 that follow force growth
    // after that point.
    Engine::setCurrent(&outer);
    for (int i = 3000; i < 9000; ++i) many.push_back(outer.create("n" + std::to_string(i)).ref());
    EXPECT_EQ(toFirst.get(), &first);
    EXPECT_EQ(many.back()->name(), "n8999");
    // Destruction takes effect in the frame below. Entry 11 is checked as the neighbour that must
    // stay untouched when slot 10 is freed.
    outer.destroy(many[10].get());
    outer.frame(1.0f / 60);
    EXPECT_FALSE(many[10].alive());
    EXPECT_EQ(many[11]->name(), "n11");

    ObjectRef toInner;
    {
        Engine inner;  // becomes the current engine
        SceneObject& i = inner.create("i");
        toInner = i.ref();
        EXPECT_EQ(Engine::current(), &inner);
        EXPECT_EQ(toFirst.get(), &first) << "a handle of a live engine that is not the current one";
        Engine::setCurrent(&outer);
        EXPECT_EQ(toInner.get(), &i);
        EXPECT_EQ(toFirst.get(), &first);
        // The table of inner grows while outer is current. Its handle is then read both before and
        // after inner becomes current again, so a stale table address would show up in either
        // state.
        for (int k = 0; k < 100; ++k) inner.create("grows while not current");
        EXPECT_EQ(toInner.get(), &i);
        Engine::setCurrent(&inner);
        EXPECT_EQ(toInner.get(), &i);
    }
    // The current engine went: the one before it is current again and its handles still resolve.
    EXPECT_EQ(Engine::current(), &outer);
    EXPECT_FALSE(toInner.alive());
    EXPECT_EQ(toFirst.get(), &first);
    EXPECT_EQ(outer.create("after").ref()->name(), "after");
}

namespace {
struct Named : EngineSystem {
    int tag;
    explicit Named(int t) : tag(t) {}
};
struct OtherSystem : EngineSystem {};
}  // namespace

// Asks for a system before it exists, then adds it and asks again. If a lookup remembers its
// answers, an earlier "none" must not outlive a later addition, and an answer must not leak into
// another engine.
TEST(EngineSystems, LookupsSeeSystemsAddedAfterAnEarlierAnswer) {
    Engine e;
    EXPECT_EQ(e.system<Named>(), nullptr);
    e.addSystem<OtherSystem>();
    // Adding a system of a different type must not turn the miss into a hit.
    EXPECT_EQ(e.system<Named>(), nullptr);
    Named& one = e.addSystem<Named>(1);
    EXPECT_EQ(e.system<Named>(), &one);
    e.addSystem<Named>(2);
    EXPECT_EQ(e.system<Named>(), &one) << "the first system of a type answers";
    EXPECT_NE(e.system<OtherSystem>(), nullptr);
    Engine other;
    EXPECT_EQ(other.system<Named>(), nullptr) << "answers belong to their engine";
    EXPECT_EQ(e.system<Named>(), &one);
}

// At time scale 2 a step is 2/60 s of game time, so a delay of 1 s takes 30 steps. The checks
// stand at 29 steps (0.97 s) and 31 steps (1.03 s), one step clear of the limit on either side to
// allow for rounding.
TEST_F(SceneTest, DelayedDestructionCountsScaledGameTime) {
    auto& o = eng.create("o");
    eng.destroy(&o, 1.0f);
    eng.clock().timeScale = 2;
    step(29);
    EXPECT_TRUE(o.ref().alive());
    // Kept as a handle because o itself may no longer be touched after the next steps.
    ObjectRef r = o.ref();
    step(2);
    EXPECT_FALSE(r.alive());
}

namespace {
// Holds handles in the shapes a behaviour can use here: single, in a vector, typed to a component,
// and in an array. The references method hands them all to a visitor, which gives the engine a way
// to reach fields it knows nothing else about.
class Holder : public Cloneable<Holder, Behaviour> {
public:
    ObjectRef inside, outside;
    std::vector<ObjectRef> kids;
    Ref<Holder> peer;  // a component on a child
    ObjectRef pair[2];
    void references(RefVisitor& v) override { v(inside, outside, kids, peer, pair); }
};
}  // namespace

// A spawn copies the whole tree. Handles that point into the template's tree must point to the
// matching object of the copy, and handles that point out of it must stay as they are. Both kinds
// are mixed in one Holder so that each can be checked against the same copy.
TEST_F(SceneTest, SpawnDeepCopiesAndRemapsHandlesInsideTheTree) {
    // A template of its own, not a child of fruit, so handles to it count as outside the tree.
    auto& effect = eng.createTemplate("effect");
    auto& tmpl = eng.createTemplate("fruit");
    auto& sel = eng.create("select", &tmpl);
    eng.create("third", &tmpl).localPosition = {0, 1, 0};
    auto& h = tmpl.add<Holder>();
    h.inside = sel.ref();
    h.outside = effect.ref();
    h.kids = {sel.ref(), effect.ref(), tmpl.child(1)};
    h.peer = &sel.add<Holder>();
    h.pair[0] = tmpl.ref();
    h.pair[1] = tmpl.child(1);
    tmpl.add<Recorder>("t");
    // A cross-fade under way when the template is copied: its held pose is on the child "third".
    auto& fade = tmpl.add<ClipPlayer>();
    // The track names the child it moves and holds x at 10 for the whole clip, so after the copy
    // the blend depends only on how far the fade has gone.
    fade.addClip(AnimationClip("rest", 1.0f)).track(AnimProperty::PositionX, "third").key(0, 10).key(1, 10);
    ASSERT_TRUE(fade.crossFade("rest", 1.0f));
    EXPECT_TRUE(log.empty()) << "template behaviours never wake";

    auto& copy = eng.spawn(tmpl, {2, 3, 0}, 90);
    EXPECT_TRUE(copy.activeSelf());
    EXPECT_EQ(copy.childCount(), 2u);
    auto* hc = copy.get<Holder>();
    ASSERT_NE(hc, nullptr);
    // Children keep their order in the copy: child 0 corresponds to select and child 1 to third.
    EXPECT_EQ(hc->inside.get(), copy.child(0));
    EXPECT_NE(hc->inside.get(), &sel);
    EXPECT_EQ(hc->outside.get(), &effect);
    EXPECT_EQ(hc->kids, (std::vector<ObjectRef>{copy.child(0), effect.ref(), copy.child(1)}));
    EXPECT_EQ(hc->peer.get(), copy.child(0)->get<Holder>());
    EXPECT_NE(hc->peer.get(), h.peer.get());
    EXPECT_EQ(hc->pair[0].get(), &copy);
    EXPECT_EQ(hc->pair[1].get(), copy.child(1));
    EXPECT_TRUE(Engine::staleReferences(copy).empty());
    EXPECT_EQ(h.kids[0].get(), &sel) << "the template keeps its own handles";
    // The child's world placement follows the rotated parent.
    EXPECT_NEAR(copy.child(1)->position().x, 1.0f, 1e-5);
    // The child's local (0, 1) turned by 90 degrees becomes (-1, 0), and the copy's place (2, 3)
    // moves it to (1, 3).
    EXPECT_NEAR(copy.child(1)->position().y, 3.0f, 1e-5);
    // The template's own Recorder stayed silent, so these entries come from the copy, which took
    // over the label t.
    EXPECT_EQ(log, (std::vector<std::string>{"t:create", "t:enable"}));
    // Half way through the copy's fade its own child blends from 0 to 10; the template's stays put.
    copy.get<ClipPlayer>()->advance(0.5f);
    // The held pose has x = 0 and the clip says 10; at half of the 1 s fade that gives 0.5 * 0 +
    // 0.5 * 10 = 5. A fade that still pointed at the template's child would move that one instead.
    EXPECT_NEAR(copy.child(1)->localPosition.x, 5.0f, 1e-4);
    EXPECT_NEAR(tmpl.child(1)->localPosition.x, 0.0f, 1e-4);
    // Writing into the template changes later spawns only.
    tmpl.setName("fruit2");
    EXPECT_EQ(eng.spawn(tmpl).name(), "fruit2");
    EXPECT_EQ(copy.name(), "fruit");
}

// The result has one entry per dead handle, naming the object that holds it. The copy of tile has
// two, in outside and in kids; its child look has two more, the peer component and the pose held
// by the fade.
TEST_F(SceneTest, StaleReferencesNamesEveryHandleToAGoneObject) {
    auto& tmpl = eng.createTemplate("tile");
    auto& gone = eng.create("gone");
    auto& kept = eng.create("kept");
    auto& h = tmpl.add<Holder>();
    h.outside = gone.ref();
    h.kids = {kept.ref(), gone.ref(), ObjectRef()};
    auto& child = eng.create("look", &tmpl);
    child.add<Holder>().peer = &gone.add<Holder>();
    // A cross-fade that held the pose of a child since destroyed.
    auto& shine = eng.create("shine", &child);
    auto& fade = child.add<ClipPlayer>();
    fade.addClip(AnimationClip("glow", 1.0f)).track(AnimProperty::ScaleX, "shine").key(0, 2);
    ASSERT_TRUE(fade.crossFade("glow", 1.0f));
    eng.destroy(&gone);
    eng.destroy(&shine);
    // The destructions take effect at the end of this frame, so the spawn below copies handles
    // that are already dead.
    step(1);
    ASSERT_FALSE(h.outside.alive());
    auto& copy = eng.spawn(tmpl);
    auto stale = Engine::staleReferences(copy);
    // Sorted so that the test doesn't depend on the order in which the tree is walked.
    std::sort(stale.begin(), stale.end());
    EXPECT_EQ(stale, (std::vector<std::string>{"look", "look", "tile", "tile"})) << "null handles are not stale";
}

namespace {
// Holder with fields its references() forgets, one of each kind a behaviour holds handles in.
class Forgetful : public Cloneable<Forgetful, Behaviour> {
public:
    ObjectRef listed, forgotten;
    Ref<Holder> forgottenPeer;
    std::array<ObjectRef, 2> forgottenPair;
    std::string note = "x";  // a short text: the rest of its buffer must not read as a handle
    int level = 1, stars = 1, lives = 1;
    void references(RefVisitor& v) override { v(listed); }
};
}  // namespace

// Each field left out of references() is named, whatever kind of handle it is; listed ones, null
// ones, and what a button's handler captures are not.
TEST_F(SceneTest, UnlistedReferencesNamesEveryHandleFieldLeftOut) {
    auto& tmpl = eng.createTemplate("tile");
    auto& look = eng.create("look", &tmpl);
    auto& glow = eng.create("glow");
    auto& f = tmpl.add<Forgetful>();
    EXPECT_TRUE(eng.unlistedReferences(tmpl).empty()) << "null handles hold nothing";
    f.listed = look.ref();
    f.forgotten = glow.ref();
    f.forgottenPeer = &look.add<Holder>();
    f.forgottenPair = {ObjectRef(), tmpl.ref()};
    look.add<UiButton>().onClick = [r = glow.ref()] { (void)r; };
    auto unlisted = eng.unlistedReferences(tmpl);
    std::sort(unlisted.begin(), unlisted.end());
    EXPECT_EQ(unlisted, (std::vector<std::string>{"tile: a handle to \"glow\"", "tile: a handle to \"look\"",
                                                  "tile: a handle to \"tile\""}));
    // Listed twice over the same object: the listing covers one field, not every field naming it.
    f.forgotten = look.ref();
    unlisted = eng.unlistedReferences(tmpl);
    EXPECT_EQ(std::count(unlisted.begin(), unlisted.end(), "tile: a handle to \"look\""), 2);
}

// With its world place kept, the child's local place is the offset divided by the parent's scale:
// (12 - 10) / 2 = 1 and (4 - 0) / 2 = 2. Read back through the parent, x is 10 + 1 * 2 = 12 again.
TEST_F(SceneTest, ReparentingKeepsWorldPlacement) {
    auto& p = eng.create("p");
    p.localPosition = {10, 0, 0};
    p.localScale = {2, 2, 1};
    auto& c = eng.create("c");
    c.localPosition = {12, 4, 0};
    c.setParent(&p, true);
    EXPECT_NEAR(c.localPosition.x, 1, 1e-5);
    EXPECT_NEAR(c.localPosition.y, 2, 1e-5);
    EXPECT_NEAR(c.position().x, 12, 1e-5);
    EXPECT_EQ(p.findChild("c"), &c);
}

// ---- routines ----

namespace {
// Its main routine stamps the game time at the start and after each of three waits: 0.8 s, one
// frame, and a nested routine of 0.5 s. The number of stamps therefore tells how far the routine
// has come.
class Waiter : public Cloneable<Waiter, Behaviour> {
public:
    std::vector<double> stamps;
    int inner = 0;
    Routine sub() {
        co_await wait_seconds(0.5f);
        ++inner;
    }
    Routine run() {
        stamps.push_back(Time::time());
        co_await wait_seconds(0.8f);
        stamps.push_back(Time::time());
        co_await next_frame();
        stamps.push_back(Time::time());
        // The outer routine goes on only when the nested one has ended, so the fourth stamp
        // implies that inner was raised.
        co_await sub();
        stamps.push_back(Time::time());
    }
};
}  // namespace

class RoutineScale : public SceneTest, public ::testing::WithParamInterface<float> {};

// Runs the whole routine at two time scales. The waits are measured in game time, so a higher
// scale needs fewer frames, while next_frame takes one frame at either scale.
TEST_P(RoutineScale, WaitsCountScaledGameTime) {
    const float scale = GetParam();
    eng.clock().timeScale = scale;
    auto& w = eng.create("w").add<Waiter>();
    w.startRoutine(w.run());
    ASSERT_EQ(w.stamps.size(), 1u) << "a routine runs at once up to its first wait";
    int frames = 0;
    // The frame limit ends the loop if the routine never resumes, so a failure shows as a wrong
    // count, not as a hang.
    while (w.stamps.size() < 2 && frames < 1000) {
        step();
        ++frames;
    }
    // 0.8 s of game time is 48 frames at scale 1 and 7 frames at scale 7 (the first frame past 0.8 s).
    EXPECT_EQ(frames, scale == 1 ? 48 : 7);
    step();
    EXPECT_EQ(w.stamps.size(), 3u) << "next_frame resumes in the following frame";
    while (w.stamps.size() < 4 && frames < 2000) {
        step();
        ++frames;
    }
    EXPECT_EQ(w.inner, 1);
    // Only a lower bound is checked, as the wait ends with the first frame past it: at scale 7
    // that takes 5 frames, or 0.583 s.
    EXPECT_GE(w.stamps[3] - w.stamps[2], 0.5 - 1e-4);
    EXPECT_EQ(eng.routineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScale, ::testing::Values(1.0f, 7.0f));

// 49 steps are 48 for the 0.8 s wait and one for next_frame, which gives three stamps. The object
// is then destroyed while the nested routine is waiting, so both the outer and the inner one have
// to end.
TEST_F(SceneTest, RoutinesGoOnWhileSwitchedOffAndEndWithTheirObject) {
    auto& o = eng.create("w");
    auto& w = o.add<Waiter>();
    w.startRoutine(w.run());
    w.setEnabled(false);
    step(49);
    EXPECT_EQ(w.stamps.size(), 3u) << "switched off, still running";
    eng.destroy(&o);
    step(60);  // the object is gone; the routine must never resume into freed memory
    EXPECT_EQ(eng.routineCount(), 0u);
}

// Both behaviours sit on the same object, so stopping by object would end b's routine too. a keeps
// the stamp from its immediate first run, and b passes its third stamp at step 49 of 60.
TEST_F(SceneTest, StopAllRoutinesEndsOnlyThatBehavioursRoutines) {
    auto& o = eng.create("w");
    auto& a = o.add<Waiter>();
    auto& b = o.add<Waiter>();
    a.startRoutine(a.run());
    b.startRoutine(b.run());
    a.stopAllRoutines();
    step(60);
    EXPECT_EQ(a.stamps.size(), 1u);
    EXPECT_GE(b.stamps.size(), 3u);
}

namespace {
// Adds systems from within its own poll, and only the first time, so that the later frames walk a
// settled list.
struct Adder : EngineSystem {
    Engine* e;
    int polls = 0;
    explicit Adder(Engine& eng) : e(&eng) {}
    void poll() override {
        ++polls;
        // Enough new systems to move the engine's list while it is being walked.
        if (polls == 1)
            for (int i = 0; i < 64; ++i) e->addSystem<EngineSystem>();
    }
};
}  // namespace

TEST_F(SceneTest, ASystemAddedDuringAnotherSystemsStepIsSafe) {
    auto& a = eng.addSystem<Adder>(eng);
    step(3);
    // One poll per frame: growing the list neither skipped this system nor ran it twice.
    EXPECT_EQ(a.polls, 3);
}

// Shutdown also reaches objects marked to survive scene loads. The child's hooks run before those
// of its parent, although the parent was created first.
TEST_F(SceneTest, ShutdownRunsTheDestructionHooksOfKeptObjectsToo) {
    auto& kept = eng.create("kept");
    kept.add<Recorder>("k");
    eng.keepAcrossLoads(kept);
    auto& child = eng.create("child", &kept);
    child.add<Recorder>("c");
    step();
    log.clear();
    eng.shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"c:disable", "c:destroy", "k:disable", "k:destroy"}));
    EXPECT_EQ(eng.objectCount(), 0u);
}

// The lookup by name must follow each change at once. Hiding the first twin uncovers the second,
// and renaming the second leaves no visible twin at all.
TEST_F(SceneTest, FindByNameFollowsRenamesHidingAndDestruction) {
    auto& a = eng.create("twin");
    auto& b = eng.create("twin");
    EXPECT_EQ(eng.find("twin"), &a) << "the earliest created wins";
    a.setActive(false);
    EXPECT_EQ(eng.find("twin"), &b);
    b.setName("single");
    EXPECT_EQ(eng.find("twin"), nullptr);
    EXPECT_EQ(eng.find("single"), &b);
    eng.destroy(&b);
    step();
    EXPECT_EQ(eng.find("single"), nullptr);
    eng.createTemplate("single");
    EXPECT_EQ(eng.find("single"), nullptr) << "templates are not in the scene";
}

namespace {
// Holds game time while `on`, as a full-screen advert does.
struct Cover : EngineSystem {
    bool on = false;
    bool holdsGameTime() const override { return on; }
};
}  // namespace

// While a system holds game time, frames go on but the clock adds nothing, so waits and clips
// stand still. Once released, they resume where they stopped and the held frames don't count.
TEST_F(SceneTest, AHeldClockStandsGameTimeRoutinesAndAnimationsStill) {
    auto& cover = eng.addSystem<Cover>();
    auto& o = eng.create("w");
    auto& w = o.add<Waiter>();
    auto& clip = o.add<ClipPlayer>();
    AnimationClip c("grow", 2.0f);
    // Scale runs from 1 to 3 over 2 s, so after the first half second it stands near 1.5, well
    // away from both ends.
    c.track(AnimProperty::ScaleX).key(0, 1).key(2, 3);
    clip.addClip(c);
    clip.play("grow");
    auto& r = eng.create("r").add<Recorder>("r");
    w.startRoutine(w.run());
    step(30);  // half a second
    cover.on = true;
    const double time = eng.clock().time;
    const float scale = o.localScale.x;
    const int frames = r.frames;
    step(120);
    // Compared exactly, because a held clock adds nothing and so leaves no rounding to allow for.
    EXPECT_EQ(eng.clock().time, time);
    EXPECT_EQ(eng.clock().deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(o.localScale.x, scale);
    EXPECT_EQ(w.stamps.size(), 1u);
    EXPECT_EQ(r.frames, frames + 120) << "what lies on top still gets its frames";
    cover.on = false;
    // 30 steps before the hold and 17 now make 47, one short of the 48 that the 0.8 s wait takes.
    step(17);
    EXPECT_EQ(w.stamps.size(), 1u);
    step(1);
    EXPECT_EQ(w.stamps.size(), 2u) << "the wait goes on from where it stood: 0.8 s of game time in all";
    EXPECT_GT(o.localScale.x, scale);
}
