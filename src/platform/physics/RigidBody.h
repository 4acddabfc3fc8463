#pragma once
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

class b2Body;
class b2Joint;

namespace engine {

class Collider;
class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };

// Makes its object a physics body. The body is made when the object is first shown (never for a
// template), switched off while the object is hidden and removed when the object is destroyed. The
// colliders on the same object become its shapes, and its mass is spread over them.
class RigidBody : public Cloneable<RigidBody, Behaviour> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& o);  // the settings; a copy gets a body of its own when shown
    ~RigidBody() override;

    void setBodyType(BodyType t);
    float mass() const { return mass_; }  // kg, whatever the size of the colliders
    void setMass(float kg);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s);
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float d);
    bool fixedRotation() const { return fixedRotation_; }
    void setFixedRotation(bool on);
    // Holds the body on the vertical line through its x; only moving the object by code shifts it.
    bool keepInColumn() const { return keepInColumn_; }
    void setKeepInColumn(bool on);

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // A force in newtons that acts through the next fixed step, then lapses.
    void addForce(Vec2 force);
    bool isAwake() const;
    void wakeUp();
    bool hasBody() const { return body_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    void createBody();
    void destroyBody();
    void forget();  // the world went first and took the body with it
    void syncFromObject(bool force);
    bool mayMove() const;  // awake, or moved by code since the last sync
    void writeToObject();
    void updateMass();
    void makeJoint();
    void dropJoint();

    BodyType type_ = BodyType::Dynamic;
    float mass_ = 1;
    float gravityScale_ = 1;
    float linearDamping_ = 0;
    bool fixedRotation_ = false;
    bool keepInColumn_ = false;
    Vec2 velocity_{};  // until the body exists

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    b2Joint* joint_ = nullptr;
    std::vector<Collider*> hosted_;
    Vec3 syncedPosition_{};  // the object's placement as last synced, to spot moves by code
    float syncedRotation_ = 0;
    bool awakeBeforeStep_ = false;
};

}  // namespace engine
