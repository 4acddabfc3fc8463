/*
 * Runs a physics world inside an engine and checks what game code can see of it: where bodies come
 * to rest, which collider lies under a point, which collisions behaviours hear of and how many
 * bodies exist. The tests build objects with colliders and rigid bodies, let time pass in frames
 * of 1/60 s, and compare the outcome with heights worked out from floorTop and tile. Reporter and
 * Pusher are the listeners: one records collisions, the other answers them with a force. The
 * fixture holds one engine per test, while tests that repeat a whole scene build a fresh engine
 * for each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/core/scene.h"

using namespace engine;

namespace {

// Positions are object centres, so a tile lying on the floor has its centre at floorTop + tile / 2
// = -2.3 + 0.32 = -1.98. The expected heights below are built this way.
constexpr float floorTop = -2.3f;
constexpr float tile = 0.64f;

// Notes every collision it hears of, by the other object's name.
class Reporter : public Cloneable<Reporter, Behaviour> {
public:
    // Gets one entry per report and is never cleared here, so comparing the whole vector also
    // catches a collision that was reported twice.
    std::vector<std::string> hits;
    // This and point are overwritten by each report, so they describe the latest collision only.
    Collider* mine = nullptr;
    Vec2 point;
    bool spawnMarker = false;
    ObjectRef marker;
    void onCollisionBegin(const Collision& c) override {
        hits.push_back(c.otherObject()->name());
        mine = c.collider.get();
        point = c.point;
        // Making a body is refused while Box2D steps: this proves reports come after the step.
        if (spawnMarker && !marker) {
            // Made at (5, 5), well away from the floor and the falling body, where the test's
            // point query later looks for it. The check on marker above limits this to one marker
            // however many reports arrive.
            SceneObject& m = object().engine().create("marker");
            m.setPosition({5, 5});
            m.add<BoxCollider>();
            marker = m.ref();
        }
    }
};

// The tile's landing push: an upward force of 20 times the falling speed of the last frame step.
class Pusher : public Cloneable<Pusher, Behaviour> {
public:
    float speed = 0;
    // The speed has to be noted here: by the time a collision is reported the step is over and the
    // landing has already changed the velocity.
    void onFrame() override { speed = object().get<RigidBody>()->velocity().y; }
    void onCollisionBegin(const Collision& c) override {
        const std::string& other = c.otherObject()->name();
        // Falling speeds are negative, so the minus sign turns the push upward: a tile that came
        // down at -5 gets 5 * 60 / 3 = 100. No name used here matches both this test and the next
        // one, so a report adds at most one push.
        if (other == "root") object().get<RigidBody>()->addForce({0, -speed * 60 / 3});
        if (other.find("fruit") != std::string::npos) object().get<RigidBody>()->addForce({0, -speed * 60 / 3});
    }
};

// A 12 m wide floor collider named "root" whose top is at floorTop.
SceneObject& floorIn(Engine& e) {
    SceneObject& f = e.create("root");
    // The position is the centre of a box 1 m high, so it goes half a metre below the wanted top:
    // -2.8 puts the upper face at -2.3. No rigid body is added, yet the collider alone counts as
    // one body in bodyCount().
    f.setPosition({0, floorTop - 0.5f});
    f.add<BoxCollider>(Vec2{12, 1});
    return f;
}

// GoogleTest builds a new fixture for each test, so no object or body carries over from one test
// to the next. The world's initializer uses eng, which is why eng must stay declared before it.
struct PhysicsTest : ::testing::Test {
    Engine eng;
    PhysicsWorld& world = eng.addSystem<PhysicsWorld>();

    // Lets n / 60 seconds of game time pass, so frames(120) is two seconds.
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.frame(1.0f / 60);
    }
    // A 12 m wide floor whose top is at floorTop; a plain collider unless it gets a static body.
    SceneObject& floor(bool withBody = false) {
        SceneObject& f = eng.create("root");
        f.setPosition({0, floorTop - 0.5f});
        if (withBody) f.add<RigidBody>().setBodyType(BodyType::Static);
        f.add<BoxCollider>(Vec2{12, 1});
        return f;
    }
    // Rotation is fixed so that the box stays upright; otherwise a tipped box could rest at
    // another height than half its size above the floor.
    SceneObject& body(std::string name, Vec3 at, Vec2 size = {tile, tile}) {
        SceneObject& o = eng.create(std::move(name));
        o.setPosition(at);
        o.add<RigidBody>().setFixedRotation(true);
        o.add<BoxCollider>(size);
        return o;
    }
    // A miss gives the empty string, which is why the tests below write "" where no collider may
    // be found.
    std::string hitAt(Vec2 p) {
        Collider* c = world.pointQuery(p);
        return c ? c->object().name() : "";
    }
};

TEST_F(PhysicsTest, ABodyLandsOnTheFloorAndBothHearOfItOnceAfterTheStep) {
    struct Case {
        bool floorHasBody;
        bool keepInColumn;
        bool colliderFirst;  // the body must take over a shape that was shown before it
    };
    for (Case k : {Case{false, false, false}, Case{false, true, false}, Case{true, false, false},
                   Case{true, true, false}, Case{false, true, true}}) {
        SCOPED_TRACE(testing::Message() << "floor body " << k.floorHasBody << ", column " << k.keepInColumn
                                        << ", collider first " << k.colliderFirst);
        Engine e;
        auto& w = e.addSystem<PhysicsWorld>();
        SceneObject& ground = e.create("root");
        ground.setPosition({0, floorTop - 0.5f});
        if (k.floorHasBody) ground.add<RigidBody>().setBodyType(BodyType::Static);
        ground.add<BoxCollider>(Vec2{12, 1});
        auto& floorEar = ground.add<Reporter>();
        SceneObject& faller = e.create("fruit");
        faller.setPosition({0.65f, 1});
        // With colliderFirst the shape exists before the rigid body does; otherwise this stays
        // null and the box is added after the body. The checks below are the same for both orders.
        BoxCollider* first = k.colliderFirst ? &faller.add<BoxCollider>(Vec2{tile, tile}) : nullptr;
        auto& rb = faller.add<RigidBody>();
        rb.setKeepInColumn(k.keepInColumn);
        rb.setFixedRotation(true);
        auto& box = first ? *first : faller.add<BoxCollider>(Vec2{tile, tile});
        EXPECT_EQ(box.attachedRigidBody(), &rb);
        // One for the floor and one for the faller, in all five cases: a floor without a rigid
        // body still counts, and a shape that was there before its rigid body must not leave a
        // second body behind.
        EXPECT_EQ(w.bodyCount(), 2u);
        auto& ear = faller.add<Reporter>();
        ear.spawnMarker = true;

        // Three seconds, so the faller also lies on the floor for a while. Resting there must not
        // add further reports to the single one expected from the landing.
        for (int i = 0; i < 180; ++i) e.frame(1.0f / 60);
        EXPECT_EQ(ear.hits, std::vector<std::string>{"root"});
        EXPECT_EQ(floorEar.hits, std::vector<std::string>{"fruit"});
        EXPECT_EQ(ear.mine, &box);
        EXPECT_NEAR(ear.point.y, floorTop, 0.05f);
        EXPECT_NEAR(faller.position().y, floorTop + tile / 2, 0.02f);
        // Nothing pushes sideways, so x has to keep its starting value to within float rounding,
        // also in the cases where the column is not held.
        EXPECT_FLOAT_EQ(faller.position().x, 0.65f);
        ASSERT_TRUE(ear.marker.alive());
        EXPECT_EQ(w.pointQuery(Vec2{5, 5}), ear.marker->get<BoxCollider>());
    }
}

TEST_F(PhysicsTest, PointQueryFindsTheColliderUnderThePoint) {
    // No frame runs in this whole test, so the queries answer purely from what code has set up,
    // without help from a step.
    body("right", {0.5f, 0}, {0.9f, 0.9f}).get<RigidBody>()->setGravityScale(0);
    eng.create("left").add<BoxCollider>(Vec2{0.9f, 0.9f});
    eng.find("left")->setPosition({-0.5f, 0});
    auto place = [&](const char* name, Vec3 at, Vec2 size) -> SceneObject& {
        SceneObject& o = eng.create(name);
        o.setPosition(at);
        o.add<BoxCollider>(size);
        return o;
    };
    SceneObject& ghost = place("ghost", {3, 0}, {1, 1});
    ghost.setActive(false);
    // Switched off in two different ways: ghost through its object, this one through its collider
    // alone. Both must vanish from queries and come back further down.
    auto& off = *place("off", {-3, 0}, {1, 1}).get<BoxCollider>();
    off.setEnabled(false);
    place("sensor", {0, 3}, {0.9f, 0.9f}).get<BoxCollider>()->setSensor(true);
    // Both boxes contain (0, -3), where the one made later must win. At x = 0.8 only this one is
    // left, since it reaches 1 m to the side and the other 0.5 m.
    place("under", {0, -3}, {2, 2});
    place("over", {0, -3}, {1, 1});
    SceneObject& wide = eng.create("wide");
    wide.setPosition({3, 3});
    wide.localScale = {3, 1, 1};
    wide.add<BoxCollider>();
    // Not turned, despite its name: it covers x from -4 to -2 and is the upright counterpart to
    // the object made next.
    SceneObject& tilted = place("tilted", {-3, 3}, {2, 0.2f});
    (void)tilted;
    SceneObject& tiltedReal = eng.create("tilted90");
    tiltedReal.setPosition({-5, 3});
    // Turned, the box covers y from 2 to 4 and only 0.1 m to either side of x = -5. So (-5, 3.8)
    // is a hit, while (-4.2, 3) is a miss that would be a hit if the rotation were ignored, as the
    // unturned box reaches to x = -4.
    tiltedReal.setRotation(90);
    tiltedReal.add<BoxCollider>(Vec2{2, 0.2f});
    SceneObject& ball = eng.create("ball");
    ball.setPosition({0, -6});
    // The two points tested lie 0.42 and 0.57 m from the centre. The second is outside the radius
    // but inside the square around the circle, so a test against the bounding box alone would
    // fail.
    ball.add<CircleCollider>(0.5f);

    const struct {
        Vec2 p;
        const char* hit;
    } cases[] = {
        {{-0.5f, 0}, "left"},       {{0.5f, 0.4f}, "right"},   {{0, 0}, ""},            // between the two
        {{3, 0}, ""},               {{-3, 0}, ""},             {{0, 3}, "sensor"},      // hidden, off, sensor
        {{0, -3}, "over"},          {{0.8f, -3}, "under"},     {{4.3f, 3}, "wide"},     // newest wins, scale
        {{-5, 3.8f}, "tilted90"},   {{-4.2f, 3}, ""},          {{-3.8f, 3}, "tilted"},  // rotation
        {{0.3f, -6.3f}, "ball"},    {{0.4f, -6.4f}, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(hitAt(c.p), c.hit);
    }

    // Switching them back on must make them findable at once, again without a step in between.
    ghost.setActive(true);
    off.setEnabled(true);
    SceneObject& left = *eng.find("left");
    left.setActive(false);
    EXPECT_EQ(hitAt({3, 0}), "ghost");
    EXPECT_EQ(hitAt({-3, 0}), "off");
    EXPECT_EQ(hitAt({-0.5f, 0}), "");
    // Moved by code, a collider is found at its new place before any step ran.
    left.setActive(true);
    // Both sides of the move are checked: the new place must answer and the old one must not.
    left.setPosition({10, 10});
    EXPECT_EQ(hitAt({10, 10}), "left");
    EXPECT_EQ(hitAt({-0.5f, 0}), "");
}

TEST_F(PhysicsTest, ABodyFollowsEveryMoveUpItsParentChain) {
    // A move at any level of the chain above a body moves the body before the next query or step.
    std::vector<SceneObject*> chain{&eng.create("top")};
    // Each object becomes the child of the one before it, so chain[1] is "a", directly under the
    // top, and chain.back() is "d", four levels below it. One leaf hangs at each of these two
    // depths.
    for (const char* name : {"a", "b", "c", "d"}) chain.push_back(&eng.create(name, chain.back()));
    SceneObject& other = eng.create("other");
    other.localPosition = {-4, 4, 0};
    auto make = [&](SceneObject* parent) -> SceneObject& {
        SceneObject& o = eng.create("leaf", parent);
        // Static, so that gravity does not move the leaf during the frames between cases; only the
        // changes to the chain do.
        o.add<RigidBody>().setBodyType(BodyType::Static);
        o.add<BoxCollider>(Vec2{0.2f, 0.2f});
        return o;
    };
    SceneObject& shallow = make(chain[1]);
    SceneObject& deep = make(chain.back());
    const struct {
        const char* name;
        // The moves add up: each case starts from the state the earlier ones left, so their order
        // matters. The first one sets the leaves 1 m to either side, which keeps a query for one
        // from finding the other.
        std::function<void()> move;
    } cases[] = {
        {"its own place", [&] { shallow.localPosition = {1, 0, 0}; deep.localPosition = {-1, 0, 0}; }},
        {"the parent's place", [&] { chain[1]->localPosition = {0, 1, 0}; chain.back()->localPosition = {0, -1, 0}; }},
        {"the top's turn", [&] { chain[0]->localRotation = 90; }},
        {"the top's scale", [&] { chain[0]->localScale = {2, 0.5f, 1}; }},
        {"a new parent", [&] { shallow.setParent(&other, false); }},
        {"nothing", [] {}},
    };
    frames(1);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.move();
        for (SceneObject* leaf : {&shallow, &deep}) {
            // The expected place is read from the object itself after the move, so the test
            // compares the physics with the scene and needs no transform arithmetic of its own.
            const Vec3 at = leaf->position();
            Collider* hit = world.pointQuery(Vec2{at.x, at.y});
            EXPECT_EQ(hit ? &hit->object() : nullptr, leaf);
        }
        // A step between the cases makes the next move start from a body that has already been
        // simulated. The last case, which moves nothing, checks that such a step leaves the bodies
        // in place.
        frames(1);
    }
}

TEST_F(PhysicsTest, KeepInColumnHoldsXAgainstPushesUntilCodeMovesTheObject) {
    floor();
    SceneObject& held = body("held", {1, 0});
    held.get<RigidBody>()->setKeepInColumn(true);
    SceneObject& loose = body("loose", {-3, 0});
    // Both bodies get the same force in each of 30 frames, and once a sideways velocity as well.
    // The loose one is the control: without it, a push that had no effect at all would pass as a
    // held column.
    for (int i = 0; i < 30; ++i) {
        for (SceneObject* o : {&held, &loose}) {
            o->get<RigidBody>()->addForce({400, 300});
            if (i == 10) o->get<RigidBody>()->setVelocity({6, 2});
        }
        frames(1);
    }
    EXPECT_GT(loose.position().x, -2);  // the same pushes do move a free body
    EXPECT_NEAR(held.position().x, 1, 1e-3f);

    // Moving by code sets a new column at x = 2. The sideways velocity given a frame later must
    // not carry the body off it, while its fall to the floor goes on as usual.
    held.setPosition({2, 1});
    frames(1);
    held.get<RigidBody>()->setVelocity({-5, 0});
    frames(120);
    EXPECT_NEAR(held.position().x, 2, 1e-3f);
    EXPECT_NEAR(held.position().y, floorTop + tile / 2, 0.02f);

    // Hidden, it stays where it was; shown again somewhere else, it falls from there.
    held.setActive(false);
    held.setPosition({-1, 3});
    frames(30);
    // Compared exactly, since nothing may touch a hidden body's position: even one step of gravity
    // would change it.
    EXPECT_EQ(held.position().y, 3);
    EXPECT_EQ(hitAt({-1, 3}), "");
    held.setActive(true);
    frames(120);
    EXPECT_NEAR(held.position().x, -1, 1e-3f);
    EXPECT_NEAR(held.position().y, floorTop + tile / 2, 0.02f);
}

// Bodies held in columns too far apart to touch get no contact at all; these cases are the ones
// where they must still meet.
TEST(PhysicsColumns, HeldBodiesMeetExactlyWhenTheirColumnsLetThemTouch) {
    // The distance between columns decides the case: at 0.65 two boxes leave a gap of 0.07, at
    // 0.59 one of 0.01, and at 0.3 they overlap by 0.28.
    constexpr float width = 0.58f;
    struct Case {
        const char* name;
        float column = 0;  // x of the falling body; the resting one stands at 0
        float movedTo = 0;  // where code moves the falling body after a few frames (0: not moved)
        bool letOut = false;  // once landed, let out of its column and pushed towards the other
        bool meet = false;
        bool stacked = false;  // comes to rest on the other one
    };
    for (const Case& k : {Case{.name = "neighbouring columns", .column = 0.65f, .meet = false},
                          Case{.name = "overlapping columns", .column = 0.3f, .meet = true, .stacked = true},
                          // Closer than the contact skins: it catches the other's corner and hangs on it.
                          Case{.name = "side by side, skins overlapping", .column = 0.59f, .meet = true,
                               .stacked = true},
                          Case{.name = "moved over by code", .column = 0.65f, .movedTo = 0.3f, .meet = true,
                               .stacked = true},
                          Case{.name = "let out of its column", .column = 0.65f, .letOut = true, .meet = true}}) {
        SCOPED_TRACE(k.name);
        Engine e;
        e.addSystem<PhysicsWorld>(Vec2{0, -25});
        floorIn(e);
        auto make = [&](const char* name, Vec3 at) -> SceneObject& {
            SceneObject& o = e.create(name);
            o.setPosition(at);
            auto& rb = o.add<RigidBody>();
            rb.setFixedRotation(true);
            rb.setKeepInColumn(true);
            o.add<BoxCollider>(Vec2{width, tile});
            return o;
        };
        // Starts at its resting height, so it is in place before the other one comes down.
        SceneObject& low = make("low", {0, floorTop + tile / 2});
        SceneObject& high = make("high", {k.column, 1});
        auto& ear = high.add<Reporter>();
        for (int i = 0; i < 120; ++i) {
            // After five frames the body has fallen only about 9 cm of its nearly 3 m, so it
            // changes column in mid-air, well above the resting one. Zero means "not moved", so a
            // case cannot ask for a move to x = 0.
            if (i == 5 && k.movedTo != 0) high.setPosition({k.movedTo, high.position().y});
            e.frame(1.0f / 60);
        }
        if (k.letOut) {
            // Slowly, so that it reaches the other within the padding of its broad-phase box: the pair
            // must be looked at again when it leaves its column, not only when it moves far.
            high.get<RigidBody>()->setKeepInColumn(false);
            float closest = high.position().x;
            for (int i = 0; i < 30; ++i) {
                // Set again in each frame because contact takes the speed away. At 1 cm per frame
                // the gap of 7 cm closes after about seven frames; the remaining ones would carry
                // the body far into the other if nothing stopped it.
                high.get<RigidBody>()->setVelocity({-0.6f, 0});
                e.frame(1.0f / 60);
                closest = std::min(closest, high.position().x);
            }
            EXPECT_GT(closest, width - 0.01f);  // pressed against it, never into it
        }
        const bool met = std::find(ear.hits.begin(), ear.hits.end(), "low") != ear.hits.end();
        EXPECT_EQ(met, k.meet);
        EXPECT_NEAR(low.position().y, floorTop + tile / 2, 0.02f);
        if (!k.letOut) {
            // A stacked body lies one tile plus about 1 cm higher, at -1.98 + 0.65 = -1.33, and
            // the others end on the floor at -1.98. The tolerance is far smaller than that
            // difference, so the two outcomes cannot be confused.
            EXPECT_NEAR(high.position().y, floorTop + tile / 2 + (k.stacked ? tile + 0.01f : 0), 0.03f);
        }
    }
}

// Skipping the steps in which everything sleeps must give the very bits that stepping gives, also
// when bodies are hidden and shown, made or moved while all sleep.
TEST(PhysicsIdleSteps, SkippingStepsWhileAllSleepChangesNoBit) {
    // Plays one fixed script and returns the positions noted on the way. The flag is the only
    // difference between two runs, so any difference in the result comes from skipping steps.
    auto play = [](bool skip) {
        Engine e;
        auto& w = e.addSystem<PhysicsWorld>(Vec2{0, -25});
        w.skipIdleSteps = skip;
        floorIn(e);
        std::vector<SceneObject*> tiles;
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 4; ++row) {
                SceneObject& t = e.create("t");
                t.setPosition({0.65f * col, floorTop + 0.4f + 0.7f * row});
                auto& rb = t.add<RigidBody>();
                rb.setFixedRotation(true);
                rb.setKeepInColumn(true);
                t.add<BoxCollider>(Vec2{0.58f, tile});
                // Filled column by column with four rows each, so tiles[3], tiles[7] and tiles[11]
                // are the top tiles of the three columns and tiles[0] is the bottom one of the
                // first.
                tiles.push_back(&t);
            }
        int phase = 0;
        // Runs four seconds and then insists that all visible tiles sleep. Without that check a
        // board that never came to rest would have no idle steps to skip, and the comparison would
        // prove nothing.
        auto settle = [&] {
            for (int i = 0; i < 240; ++i) e.frame(1.0f / 60);
            ++phase;
            for (size_t i = 0; i < tiles.size(); ++i)
                EXPECT_TRUE(!tiles[i]->activeSelf() || !tiles[i]->get<RigidBody>()->isAwake())
                    << "tile " << i << " after phase " << phase;
        };
        std::vector<float> seen;
        // Adds x and y of all twelve tiles, so the four calls below collect 96 floats per run.
        auto note = [&] {
            for (SceneObject* t : tiles) seen.insert(seen.end(), {t->position().x, t->position().y});
        };
        settle();
        note();
        // Each change below happens while every body sleeps, and is followed by idle steps before
        // something wakes the board.
        tiles[3]->setActive(false);
        settle();
        tiles[3]->setActive(true);
        settle();
        SceneObject& block = e.create("block");
        // The underside is 3.9 m above the floor and a stack of four reaches only about 2.6 m, so
        // the new collider touches no tile and leaves the board asleep.
        block.setPosition({0.65f, floorTop + 4});
        block.add<BoxCollider>(Vec2{0.5f, 0.2f});
        settle();
        // 1.3 is the tile's own column, 0.65 * 2, so only its height changes, by 5 cm.
        tiles[11]->setPosition({1.3f, tiles[11]->position().y + 0.05f});
        settle();
        note();
        tiles[7]->get<RigidBody>()->setVelocity({0, 3});
        settle();
        note();
        // Pushes the bottom tile of a column, so the change has to pass through the three tiles
        // resting on it.
        tiles[0]->get<RigidBody>()->addForce({0, 900});
        settle();
        note();
        return seen;
    };
    const std::vector<float> stepped = play(false), skipped = play(true);
    // Stops the test on a mismatch, since the loop below uses one index for both vectors. It
    // compares bytes, which is stricter than ==: even 0 and -0 would differ.
    ASSERT_EQ(stepped.size(), skipped.size());
    for (size_t i = 0; i < stepped.size(); ++i)
        EXPECT_EQ(std::memcmp(&stepped[i], &skipped[i], sizeof(float)), 0) << i << ": " << stepped[i] << " vs " << skipped[i];
}

TEST_F(PhysicsTest, ADestroyedObjectsBodyIsGoneAndWhatRestedOnItFalls) {
    auto& floorEar = floor().add<Reporter>();
    SceneObject& bottom = body("bottom", {0, floorTop + tile / 2});
    SceneObject& top = body("top", {0, floorTop + tile * 1.5f});
    auto& topEar = top.add<Reporter>();
    frames(120);
    // The case is worth testing only if the upper body sleeps: it must then be woken by the loss
    // of its support, or it would hang in the air.
    ASSERT_FALSE(top.get<RigidBody>()->isAwake());
    // Noted now because the object is about to be destroyed and must not be read afterwards.
    const float bottomY = bottom.position().y;
    EXPECT_EQ(world.bodyCount(), 3u);

    eng.destroy(&bottom);
    frames(1);
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_EQ(hitAt({0, bottomY}), "");
    // Drops the reports from the first landing. In the single frame since the removal the upper
    // tile has barely begun its fall of 0.64 m, so its landing on the floor is still to come and
    // is not lost here.
    floorEar.hits.clear();
    topEar.hits.clear();
    frames(90);
    EXPECT_NEAR(top.position().y, floorTop + tile / 2, 0.02f);
    EXPECT_EQ(topEar.hits, std::vector<std::string>{"root"});
    EXPECT_EQ(floorEar.hits, std::vector<std::string>{"top"});
}

TEST_F(PhysicsTest, ATemplateHasNoBodyAndEachSpawnFallsWithItsOwn) {
    floor();
    SceneObject& tmpl = eng.createTemplate("fruit");
    tmpl.setPosition({0, 3});
    auto& rb = tmpl.add<RigidBody>();
    rb.setMass(2);
    rb.setKeepInColumn(true);
    tmpl.add<BoxCollider>(Vec2{tile, tile});
    frames(30);
    EXPECT_EQ(world.bodyCount(), 1u);  // the floor only
    EXPECT_FALSE(rb.hasBody());
    EXPECT_EQ(hitAt({0, 3}), "");

    SceneObject& a = eng.spawn(tmpl, {0.65f, 3, 0}, 0);
    SceneObject& b = eng.spawn(tmpl, {-0.65f, 1, 0}, 0);
    // The floor and the two spawned objects. No frame has run since the spawning, so the bodies
    // must exist, and be found by a query, at once.
    EXPECT_EQ(world.bodyCount(), 3u);
    EXPECT_EQ(hitAt({0.65f, 3}), "fruit");
    frames(120);
    EXPECT_FALSE(rb.hasBody());
    // The template stands above the floor with a rigid body of its own, but must not fall while
    // its copies do.
    EXPECT_EQ(tmpl.position().y, 3);
    for (SceneObject* o : {&a, &b}) {
        EXPECT_TRUE(o->get<RigidBody>()->keepInColumn());
        EXPECT_NEAR(o->position().y, floorTop + tile / 2, 0.02f);
    }
}

TEST_F(PhysicsTest, TheMassIsExactlyTheBodysWhateverItsShapesAndAForceActsForOneStep) {
    struct Case {
        const char* what;
        float mass;
        Vec3 scale;
        bool twoShapes;
        bool circle;
    };
    const Case cases[] = {
        {"one box", 2, {1, 1, 1}, false, false},
        {"scaled box", 2, {3, 0.5f, 1}, false, false},
        {"box and circle", 3, {1, 1, 1}, true, false},
        {"circle", 0.5f, {1, 1, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& o = eng.create(c.what);
        o.localScale = c.scale;
        auto& rb = o.add<RigidBody>();
        // Without gravity the force below is the only thing that can change the velocity.
        rb.setGravityScale(0);
        rb.setMass(c.mass);
        if (c.circle) o.add<CircleCollider>(0.3f);
        else o.add<BoxCollider>(Vec2{1, 1});
        if (c.twoShapes) o.add<CircleCollider>(0.4f).setOffset({1, 0});
        rb.addForce({6, 0});
        // Steps the world directly instead of through a frame, so that exactly one step of a known
        // length runs.
        world.fixedStep(0.02f);
        // Velocity is force / mass * time: 6 / 2 * 0.02 = 0.06 for the 2 kg bodies and 6 / 0.5 *
        // 0.02 = 0.24 for the light circle. If scale or a second shape added to the mass, the
        // result would be smaller.
        EXPECT_NEAR(rb.velocity().x, 6 / c.mass * 0.02f, 1e-5f);
        world.fixedStep(0.02f);
        // The same value as before: a force that stayed on would have doubled it.
        EXPECT_NEAR(rb.velocity().x, 6 / c.mass * 0.02f, 1e-5f);
        // All cases are built at the same place, so the old object has to go before the next one
        // is made, or the two would collide.
        eng.destroy(&o);
        frames(1);
    }
}

// The full board: 7 columns of 7 tiles dropped at once, each pushed up when it lands.
std::optional<double> settleBoard(float mass, float gravity) {
    Engine e;
    auto& w = e.addSystem<PhysicsWorld>(Vec2{0, -gravity});
    floorIn(e);
    std::vector<SceneObject*> tiles;
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 7; ++row) {
            SceneObject& t = e.create("fruit" + std::to_string(col) + std::to_string(row));
            // Columns run from -1.95 to 1.95 and leave 1 cm between neighbouring tiles. Rows start
            // 0.9 apart, so the tiles fall separately and land one after another.
            t.setPosition({-1.95f + 0.65f * col, 6.5f + 0.9f * row});
            auto& rb = t.add<RigidBody>();
            rb.setMass(mass);
            rb.setFixedRotation(true);
            rb.setKeepInColumn(true);
            t.add<BoxCollider>(Vec2{tile, tile});
            t.add<Pusher>();
            tiles.push_back(&t);
        }
    for (int f = 1; f <= 600; ++f) {
        e.frame(1.0f / 60);
        bool asleep = true;
        for (SceneObject* t : tiles) asleep = asleep && !t->get<RigidBody>()->isAwake();
        if (!asleep) continue;
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 7; ++row) {
                // The tiles were added column by column, so this index must follow the same order
                // as the loops above.
                SceneObject* t = tiles[col * 7 + row];
                EXPECT_NEAR(t->position().x, -1.95f + 0.65f * col, 1e-3f) << t->name();
                // Box2D's contact skin leaves about a centimetre between stacked boxes.
                EXPECT_NEAR(t->position().y, floorTop + tile * (row + 0.5f) + 0.014f * row, 0.03f) << t->name();
            }
        // 49 tiles and the floor: no body was lost or made twice on the way.
        EXPECT_EQ(w.bodyCount(), 50u);
        return e.clock().time;
    }
    return std::nullopt;
}

TEST(PhysicsBoard, AFullBoardDropSettlesInItsColumnsWithinTenSeconds) {
    for (auto [mass, gravity] : {std::pair{2.0f, 9.81f}, std::pair{2.0f, 25.0f}}) {
        SCOPED_TRACE(testing::Message() << mass << " kg at " << gravity << " m/s2");
        auto t = settleBoard(mass, gravity);
        // Must stop the test on failure, because the time is read from t in the next line.
        ASSERT_TRUE(t.has_value());
        std::printf("board of %.1f kg tiles at %.2f m/s2 asleep after %.2f s of game time\n", mass, gravity, *t);
    }
}

}  // namespace
