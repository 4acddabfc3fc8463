/*
 * Keeps one Box2D body in step with its object. The body is made when first enabled, and hiding
 * the object only disables it. The world calls syncFromObject() before Box2D's step and
 * writeToObject() after it; syncedPosition_ and syncedRotation_ hold the placement both sides last
 * agreed on, so a difference means that code moved the object. Settings live in members as well,
 * so they can be given before the body exists and createBody() applies them. Making, moving or
 * switching the body is reported through changed(), because the world may otherwise skip the step.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>

#include <box2d/box2d.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {
constexpr float degToRad = b2_pi / 180.0f;

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}
}  // namespace

// Takes the other body's current velocity, not its stored one, and starts without a body or joint
// of its own.
RigidBody::RigidBody(const RigidBody& o)
    : Cloneable<RigidBody, Behaviour>(o),
      type_(o.type_),
      mass_(o.mass_),
      gravityScale_(o.gravityScale_),
      linearDamping_(o.linearDamping_),
      fixedRotation_(o.fixedRotation_),
      keepInColumn_(o.keepInColumn_),
      velocity_(o.velocity()) {}

RigidBody::~RigidBody() { destroyBody(); }

void RigidBody::onEnable() {
    if (!body_) {
        createBody();
        return;
    }
    // Forced because the body is still disabled, and an unforced sync passes over disabled bodies.
    // It picks up moves made while the object was hidden.
    syncFromObject(true);
    body_->SetEnabled(true);
    world_->changed();
}

void RigidBody::onDisable() {
    if (!body_) return;
    body_->SetEnabled(false);
    world_->changed();
}

void RigidBody::onDestroy() { destroyBody(); }

void RigidBody::createBody() {
    SceneObject& o = object();
    world_ = &PhysicsWorld::ensure(o.engine());
    syncedPosition_ = o.position();
    syncedRotation_ = o.rotation();
    b2BodyDef def;
    def.type = toB2(type_);
    def.position = {syncedPosition_.x, syncedPosition_.y};
    def.angle = syncedRotation_ * degToRad;
    def.linearVelocity = {velocity_.x, velocity_.y};
    def.gravityScale = gravityScale_;
    def.linearDamping = linearDamping_;
    def.fixedRotation = fixedRotation_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world_->world_->CreateBody(&def);
    world_->bodies_.push_back(this);
    world_->changed();
    if (keepInColumn_) makeJoint();
    // Colliders that were shown before this body existed move onto it.
    for (Collider* c : o.getAll<Collider>())
        if (c->live_ && c->host_ != this) c->rebuild();
    // Needed even with no colliders, to give the body its point mass.
    updateMass();
}

void RigidBody::destroyBody() {
    if (!body_) return;
    // Colliders can outlive the body, so they let go of their fixtures before DestroyBody frees
    // them.
    for (Collider* c : hosted_) {
        c->fixture_ = nullptr;
        c->host_ = nullptr;
    }
    hosted_.clear();
    // Saved while the body can still be asked, so that a body made later starts with the same
    // velocity.
    velocity_ = velocity();
    world_->world_->DestroyBody(body_);  // takes its fixtures and joint along
    world_->changed();
    std::erase(world_->bodies_, this);
    body_ = nullptr;
    joint_ = nullptr;
}

void RigidBody::forget() {
    for (Collider* c : hosted_) c->forget();
    hosted_.clear();
    body_ = nullptr;
    joint_ = nullptr;
    world_ = nullptr;
}

bool RigidBody::mayMove() const {
    if (!body_ || !body_->IsEnabled()) return false;
    if (body_->IsAwake()) return true;
    const SceneObject& o = object();
    const Vec3 p = o.position();
    return p.x != syncedPosition_.x || p.y != syncedPosition_.y || o.rotation() != syncedRotation_;
}

void RigidBody::syncFromObject(bool force) {
    if (!body_) return;
    // Recorded ahead of the early returns, since writeToObject() relies on it after every step.
    awakeBeforeStep_ = body_->IsAwake();
    if (!force && !body_->IsEnabled()) return;
    SceneObject& o = object();
    const Vec3 p = o.position();
    const float r = o.rotation();
    if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && r == syncedRotation_) return;
    // The joint fixes x and the angle but leaves y free: moving from (3, 1) to (3, 5) keeps the
    // joint, moving to (4, 1) needs a new one.
    const bool columnMoved = p.x != syncedPosition_.x || r != syncedRotation_;
    syncedPosition_ = p;
    syncedRotation_ = r;
    body_->SetTransform({p.x, p.y}, r * degToRad);
    world_->changed();
    // SetTransform does not wake a body, so one moved into the air while asleep would hang there.
    if (type_ != BodyType::Static) body_->SetAwake(true);
    awakeBeforeStep_ = body_->IsAwake();
    if (joint_ && columnMoved) {
        dropJoint();
        makeJoint();
    }
}

void RigidBody::writeToObject() {
    if (!body_ || type_ == BodyType::Static || !body_->IsEnabled()) return;
    // A body that fell asleep in this step still moved in it.
    if (!awakeBeforeStep_ && !body_->IsAwake()) return;
    SceneObject& o = object();
    const b2Vec2 p = body_->GetPosition();
    o.setPosition({p.x, p.y, o.position().z});
    // Fixed-rotation bodies keep the object's own angle exactly.
    if (!fixedRotation_ && !joint_) o.setRotation(body_->GetAngle() / degToRad);
    // Read back from the object, so that the next sync compares against what the object itself
    // reports and does not take this write for a move by code.
    syncedPosition_ = o.position();
    syncedRotation_ = o.rotation();
}

void RigidBody::updateMass() {
    if (!body_ || type_ != BodyType::Dynamic) return;
    // Spread the mass over the solid shapes by their areas; sensors weigh nothing.
    float area = 0;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        // With density 1 the computed mass equals the area.
        f->GetShape()->ComputeMass(&md, 1.0f);
        area += md.mass;
    }
    // Mass 2 over boxes of area 1 and 3 gives density 2 / 4 = 0.5, so they weigh 0.5 and 1.5.
    const float density = area > 0 ? mass_ / area : 0;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(f->IsSensor() ? 0 : density);
    // SetDensity alone leaves the body's mass as it was; this adds up the fixtures again.
    body_->ResetMassData();
    if (area <= 0) {
        // No solid shape yet: still a point of the given mass.
        b2MassData md{mass_, b2Vec2_zero, 0};
        body_->SetMassData(&md);
    }
}

void RigidBody::makeJoint() {
    b2PrismaticJointDef jd;
    // The axis is vertical through the body's present position, and the present angle is locked
    // too. Move the body first, then make the joint.
    jd.Initialize(world_->ground_, body_, body_->GetPosition(), b2Vec2(0, 1));
    jd.collideConnected = false;  // the anchor has no shapes to collide with
    joint_ = world_->world_->CreateJoint(&jd);
    world_->changed();
}

void RigidBody::dropJoint() {
    if (!joint_) return;
    world_->world_->DestroyJoint(joint_);
    joint_ = nullptr;
    world_->changed();
}

void RigidBody::setBodyType(BodyType t) {
    type_ = t;
    if (!body_) return;
    body_->SetType(toB2(t));
    world_->changed();
    // Densities are only worked out for dynamic bodies, so a body that becomes dynamic gets them
    // here, including a mass set earlier.
    updateMass();
}

void RigidBody::setMass(float kg) {
    // Zero and negative masses become 0.0001, so a dynamic body always has some weight.
    mass_ = kg > 0 ? kg : 0.0001f;
    updateMass();
}

void RigidBody::setGravityScale(float s) {
    gravityScale_ = s;
    if (body_) {
        body_->SetGravityScale(s);
        // Gravity does not act on a sleeping body, so the new scale would go unnoticed until
        // something woke it.
        body_->SetAwake(true);
    }
}

void RigidBody::setLinearDamping(float d) {
    linearDamping_ = d;
    if (body_) body_->SetLinearDamping(d);
}

void RigidBody::setFixedRotation(bool on) {
    fixedRotation_ = on;
    if (body_) body_->SetFixedRotation(on);
}

void RigidBody::setKeepInColumn(bool on) {
    keepInColumn_ = on;
    if (!body_) return;
    if (on && !joint_) makeJoint();
    if (!on && joint_) {
        dropJoint();
        // Free to move sideways now: pairs left out while it was held in its column count again.
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    }
}

Vec2 RigidBody::velocity() const {
    // Without a body this is the velocity that the next createBody() will start with.
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody::setVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity({v.x, v.y});
}

void RigidBody::addForce(Vec2 force) {
    // Without a body the force is dropped, not kept for later; with one, the call also wakes it.
    if (body_) body_->ApplyForceToCenter({force.x, force.y}, true);
}

bool RigidBody::isAwake() const { return body_ && body_->IsAwake(); }

void RigidBody::wakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace engine
