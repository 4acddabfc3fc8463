#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

namespace engine {

void BoxCollider::setSize(Vec2 s) {
    size_ = s;
    rebuild();
}

b2Fixture* BoxCollider::makeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const {
    // Box2D cannot take a flat box; a degenerate one still gets a hair of thickness.
    const float hx = std::max(std::abs(size_.x * scale.x) * 0.5f, b2_linearSlop);
    const float hy = std::max(std::abs(size_.y * scale.y) * 0.5f, b2_linearSlop);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, b2Vec2(offset().x * scale.x, offset().y * scale.y), 0);
    def.shape = &shape;
    return body.CreateFixture(&def);
}

}  // namespace engine
