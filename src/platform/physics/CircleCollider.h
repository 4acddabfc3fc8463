#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A circle around the object (plus the offset); a non-uniform scale uses its larger axis.
class CircleCollider : public Cloneable<CircleCollider, Collider> {
public:
    CircleCollider() = default;
    explicit CircleCollider(float radius) : radius_(radius) {}

    float radius() const { return radius_; }  // in the object's local units
    void setRadius(float r);

protected:
    b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
