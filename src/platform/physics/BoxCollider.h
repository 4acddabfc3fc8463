#pragma once
#include "platform/physics/Collider.h"

namespace engine {

// A rectangle centred on the object (plus the offset), axis-aligned in the object's own frame.
class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec2 size) : size_(size) {}

    Vec2 size() const { return size_; }  // in the object's local units
    void setSize(Vec2 s);

protected:
    b2Fixture* makeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const override;

private:
    Vec2 size_{1, 1};
};

}  // namespace engine
