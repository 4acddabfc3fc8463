#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

class b2World;
class b2Body;

namespace engine {

class Collider;
class RigidBody;

// The 2D physics of one engine, stepped by the frame loop at the fixed step.
//
// Bodies follow their objects both ways: an object that code moved since the last step is
// teleported there before the next one, and after each step every moving body writes its
// placement back into its object. Collision-begin reports are gathered while Box2D steps and
// handed to the behaviours of both objects afterwards, so game code never runs inside Box2D and
// may create, hide or destroy anything from its collision hook.
class PhysicsWorld : public EngineSystem {
public:
    static constexpr int velocityIterations = 8;
    static constexpr int positionIterations = 3;
    // A step with every body asleep and nothing made, moved or switched since the last one would
    // change nothing, and is skipped; off, every step runs (the same results, for comparing).
    bool skipIdleSteps = true;

    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* of(const Engine& e) { return e.system<PhysicsWorld>(); }
    // The engine's world, installed by the first body or collider if the scene did not add one,
    // so that point queries over buttons work in every scene.
    static PhysicsWorld& ensure(Engine& e);

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    void fixedStep(float dt) override;
    // Asks for the next frame while any body is awake or was moved by code since it was last synced;
    // settled bodies sleep.
    void endOfFrame() override;

    // The collider whose shape contains the point, or null. Colliders on hidden objects and switched
    // off colliders have no shape in the world; among several hits the newest collider wins. Objects
    // moved by code since the last step are looked for at their new places.
    Collider* pointQuery(Vec2 worldPoint);
    Collider* pointQuery(Vec3 worldPoint) { return pointQuery(Vec2{worldPoint.x, worldPoint.y}); }

    // Bodies that belong to objects (the world's own anchor body is not counted).
    size_t bodyCount() const;

private:
    friend class RigidBody;
    friend class Collider;
    struct ContactListener;
    struct ColumnFilter;

    void syncMovedObjects();
    void deliverReports();
    // Bodies, shapes or joints were made, removed, moved, switched or refiltered since the last step.
    void changed() { changed_ = true; }
    bool anyAwake() const;

    std::unique_ptr<b2World> world_;
    std::unique_ptr<ContactListener> listener_;
    std::unique_ptr<ColumnFilter> filter_;
    b2Body* ground_ = nullptr;  // fixture-less anchor of the column joints
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> standalone_;  // colliders on a static body of their own
    bool changed_ = true;
    float lastStep_ = 0;  // the length of the last step taken
};

}  // namespace engine
