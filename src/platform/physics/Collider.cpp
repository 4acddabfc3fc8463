/*
 * Puts a collider's fixture into the physics world and takes it out again as its object is shown,
 * hidden or destroyed. build() hangs the fixture on the object's RigidBody, or on a static body of
 * its own when there is none, and drop() undoes either case. The world and the RigidBody list the
 * collider by raw pointer, so drop() has to run before it dies.
 */
#include "platform/physics/Collider.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
constexpr float degToRad = b2_pi / 180.0f;
}

Collider::Collider() : serial_(++serials_) {}

// Only the settings are copied: the copy has no fixture until it is enabled, and its fresh serial
// makes it the newer one in point queries.
Collider::Collider(const Collider& o)
    : Behaviour(o),
      offset_(o.offset_),
      sensor_(o.sensor_),
      friction_(o.friction_),
      restitution_(o.restitution_),
      serial_(++serials_) {}

Collider::~Collider() { drop(); }

void Collider::onEnable() {
    live_ = true;
    build();
}

void Collider::onDisable() {
    live_ = false;
    drop();
}

void Collider::onDestroy() {
    live_ = false;
    drop();
}

void Collider::rebuild() {
    drop();
    if (live_) build();
}

void Collider::build() {
    if (fixture_) return;
    SceneObject& o = object();
    b2Body* body;
    if (RigidBody* rb = o.get<RigidBody>()) {
        if (!rb->body_) return;  // the body picks this collider up when it is made
        host_ = rb;
        world_ = rb->world_;
        body = rb->body_;
    } else {
        world_ = &PhysicsWorld::ensure(o.engine());
        syncedPosition_ = o.position();
        syncedRotation_ = o.rotation();
        b2BodyDef def;
        def.position = {syncedPosition_.x, syncedPosition_.y};
        def.angle = syncedRotation_ * degToRad;
        ownBody_ = world_->world_->CreateBody(&def);
        world_->standalone_.push_back(this);
        body = ownBody_;
    }
    b2FixtureDef def;
    def.friction = friction_;
    def.restitution = restitution_;
    def.isSensor = sensor_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    const Vec3 s = o.lossyScale();
    fixture_ = makeFixture(*body, def, {s.x, s.y});
    world_->changed();
    if (host_) {
        host_->hosted_.push_back(this);
        host_->updateMass();
    }
}

void Collider::drop() {
    if (world_ && (ownBody_ || fixture_)) world_->changed();
    if (ownBody_) {
        // Frees the fixture along with the body, so fixture_ is only cleared below.
        world_->world_->DestroyBody(ownBody_);
        std::erase(world_->standalone_, this);
        ownBody_ = nullptr;
    } else if (host_) {
        if (fixture_) host_->body_->DestroyFixture(fixture_);
        std::erase(host_->hosted_, this);
        fixture_ = nullptr;
        // Runs after the fixture is gone, so the remaining shapes share out the whole mass.
        host_->updateMass();
    }
    fixture_ = nullptr;
    host_ = nullptr;
}

// Called as the world is destroyed and frees the bodies itself; with these pointers null, a later
// drop() does nothing.
void Collider::forget() {
    fixture_ = nullptr;
    ownBody_ = nullptr;
    host_ = nullptr;
    world_ = nullptr;
}

void Collider::syncFromObject() {
    if (!ownBody_) return;
    SceneObject& o = object();
    const Vec3 p = o.position();
    const float r = o.rotation();
    // A change of z alone is no move here, as the physics is flat.
    if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && r == syncedRotation_) return;
    syncedPosition_ = p;
    syncedRotation_ = r;
    ownBody_->SetTransform({p.x, p.y}, r * degToRad);
    world_->changed();
}

bool Collider::overlapPoint(Vec2 p) const { return fixture_ && fixture_->TestPoint({p.x, p.y}); }

void Collider::setOffset(Vec2 o) {
    offset_ = o;
    rebuild();
}

void Collider::setSensor(bool on) {
    sensor_ = on;
    if (!fixture_) return;
    fixture_->SetSensor(on);
    world_->changed();
    // Sensors carry no mass, so switching one shifts the weight of the other shapes.
    if (host_) host_->updateMass();
}

void Collider::setFriction(float f) {
    friction_ = f;
    if (fixture_) fixture_->SetFriction(f);
}

void Collider::setRestitution(float r) {
    restitution_ = r;
    if (fixture_) fixture_->SetRestitution(r);
}

}  // namespace engine
