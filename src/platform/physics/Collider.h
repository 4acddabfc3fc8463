#pragma once
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

class b2Body;
class b2Fixture;
struct b2FixtureDef;

namespace engine {

class PhysicsWorld;
class RigidBody;

// A shape of its object in the physics world: part of the object's RigidBody if it has one, else a
// fixed shape on a static body of its own (a button that point queries find). The shape exists while
// the object is shown and the collider switched on, sized by the object's scale when it was made.
// A sensor is found by point queries but neither blocks bodies nor reports collisions.
class Collider : public Behaviour {
public:
    ~Collider() override;

    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);
    bool isSensor() const { return sensor_; }
    void setSensor(bool on);
    float friction() const { return friction_; }
    void setFriction(float f);
    float restitution() const { return restitution_; }
    void setRestitution(float r);

    bool overlapPoint(Vec2 worldPoint) const;
    RigidBody* attachedRigidBody() const { return host_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Collider();
    Collider(const Collider& o);
    // Adds this collider's shape, scaled and offset in body space, to `body` with `def`'s material.
    virtual b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const = 0;
    // Size changes rebuild the shape.
    void rebuild();

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    void build();
    void drop();
    void forget();
    void syncFromObject();

    Vec2 offset_{};
    bool sensor_ = false;
    float friction_ = 0.4f;
    float restitution_ = 0;

    static inline uint64_t serials_ = 0;
    uint64_t serial_;  // newer colliders win point queries
    bool live_ = false;  // shown and switched on
    PhysicsWorld* world_ = nullptr;
    RigidBody* host_ = nullptr;
    b2Body* ownBody_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    Vec3 syncedPosition_{};
    float syncedRotation_ = 0;
};

}  // namespace engine
