#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }
}  // namespace

struct PhysicsWorld::ContactListener : b2ContactListener {
    struct Begin {
        ObjectRef a, b;
        Collider* colliderA;
        Collider* colliderB;
        Vec2 point, normal;  // normal from A to B
    };
    std::vector<Begin> begins;

    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;
        Collider* ca = colliderOf(fa);
        Collider* cb = colliderOf(fb);
        if (!ca || !cb) return;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        const int n = contact->GetManifold()->pointCount;
        b2Vec2 p = wm.points[0];
        if (n > 1) p = 0.5f * (wm.points[0] + wm.points[1]);
        begins.push_back({ObjectRef(ca->ownerOrNull()), ObjectRef(cb->ownerOrNull()), ca, cb, {p.x, p.y},
                          {wm.normal.x, wm.normal.y}});
    }
};

// Bodies held in columns only move up and down, so two of them in columns too far apart to touch
// never will: they get no contact, where Box2D would otherwise keep one for every pair whose
// padded boxes overlap and test it each step (neighbouring columns of tiles: most of the pairs).
// Only pairs that cannot touch are left out, so the simulation is the same. A body that is moved
// by code or let out of its column has its pairs looked at again.
struct PhysicsWorld::ColumnFilter : b2ContactFilter {
    static bool heldInColumn(b2Body* b) {
        auto* rb = reinterpret_cast<const RigidBody*>(b->GetUserData().pointer);
        return rb && rb->joint_;
    }
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!b2ContactFilter::ShouldCollide(a, b)) return false;
        b2Body* ba = a->GetBody();
        b2Body* bb = b->GetBody();
        if (a->IsSensor() || b->IsSensor() || !heldInColumn(ba) || !heldInColumn(bb)) return true;
        b2AABB boxA, boxB;  // the shapes with their contact skins
        a->GetShape()->ComputeAABB(&boxA, ba->GetTransform(), 0);
        b->GetShape()->ComputeAABB(&boxB, bb->GetTransform(), 0);
        const float gap = std::max(boxA.lowerBound.x - boxB.upperBound.x, boxB.lowerBound.x - boxA.upperBound.x);
        // The joints hold each body within a fraction of the slop of its line.
        return gap <= 2 * b2_linearSlop;
    }
};

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : world_(std::make_unique<b2World>(b2Vec2(gravity.x, gravity.y))),
      listener_(std::make_unique<ContactListener>()),
      filter_(std::make_unique<ColumnFilter>()) {
    world_->SetContactListener(listener_.get());
    world_->SetContactFilter(filter_.get());
    b2BodyDef def;
    ground_ = world_->CreateBody(&def);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not touch the bodies it frees.
    for (RigidBody* rb : bodies_) rb->forget();
    for (Collider* c : standalone_) c->forget();
}

PhysicsWorld& PhysicsWorld::ensure(Engine& e) {
    if (PhysicsWorld* w = of(e)) return *w;
    return e.addSystem<PhysicsWorld>();
}

Vec2 PhysicsWorld::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::setGravity(Vec2 g) {
    world_->SetGravity({g.x, g.y});
    // Resting bodies would otherwise ignore the change until something touched them.
    for (RigidBody* rb : bodies_) rb->wakeUp();
}

size_t PhysicsWorld::bodyCount() const { return size_t(world_->GetBodyCount()) - 1; }

void PhysicsWorld::syncMovedObjects() {
    for (RigidBody* rb : bodies_) rb->syncFromObject(false);
    for (Collider* c : standalone_) c->syncFromObject();
}

bool PhysicsWorld::anyAwake() const {
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->IsAwake()) return true;  // never a static body
    return false;
}

void PhysicsWorld::fixedStep(float dt) {
    syncMovedObjects();
    listener_->begins.clear();
    // About a third of a level's steps find every body asleep and nothing changed: Box2D would
    // leave every body, contact and pair as it is.
    if (!skipIdleSteps || changed_ || dt != lastStep_ || anyAwake()) {
        world_->Step(dt, velocityIterations, positionIterations);
        changed_ = false;
        lastStep_ = dt;
    }
    for (RigidBody* rb : bodies_) rb->writeToObject();
    deliverReports();
}

void PhysicsWorld::endOfFrame() {
    for (const RigidBody* rb : bodies_)
        if (rb->mayMove()) return wakeNextFrame();
}

void PhysicsWorld::deliverReports() {
    // Hooks may make or remove bodies, which may start new contacts: take this step's list first.
    auto begins = std::move(listener_->begins);
    listener_->begins.clear();
    auto tell = [](ObjectRef self, ObjectRef other, Collider* mine, Collider* theirs, Vec2 point, Vec2 normal) {
        SceneObject* obj = self.get();
        if (!obj || !other.alive()) return;
        Collision c{other, Ref<Collider>(theirs), Ref<Collider>(mine), point, normal};
        // Index loop: a hook may add components to its own object.
        for (size_t i = 0; i < obj->components().size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(obj->components()[i].get()); b && b->created())
                b->onCollisionBegin(c);
    };
    for (const auto& r : begins) {
        tell(r.a, r.b, r.colliderA, r.colliderB, r.point, r.normal);
        tell(r.b, r.a, r.colliderB, r.colliderA, r.point, -r.normal);
    }
}

Collider* PhysicsWorld::pointQuery(Vec2 p) {
    syncMovedObjects();
    struct Query : b2QueryCallback {
        b2Vec2 point;
        Collider* best = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            Collider* c = colliderOf(f);
            if (c && f->TestPoint(point) && (!best || c->serial_ > best->serial_)) best = c;
            return true;
        }
    } q;
    q.point = {p.x, p.y};
    b2AABB box;
    box.lowerBound = q.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.point + b2Vec2(1e-4f, 1e-4f);
    world_->QueryAABB(&q, box);
    return q.best;
}

}  // namespace engine

// Box2D times the phases of every step for b2World::GetProfile, which the engine never reads, with
// nine reads of the wall clock a step (gettimeofday; a few percent of a level's processor time here).
// These definitions take the place of its timer's: the library calls them through its PLT, so the
// program's own win. They stay in this file, which every build with physics links: on their own
// in a static library they would never be pulled in, as nothing outside Box2D names them.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0; }
