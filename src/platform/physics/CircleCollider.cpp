/*
 * Builds a collider's circle on the body it is given, and again when the radius changes.
 */
#include "platform/physics/CircleCollider.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

namespace engine {

void CircleCollider::setRadius(float r) {
    radius_ = r;
    rebuild();
}

b2Fixture* CircleCollider::makeFixture(b2Body& body, b2FixtureDef& def, Vec2 scale) const {
    b2CircleShape shape;
    // Radius 0.5 under scale (2, -3) becomes 1.5; a zero radius is raised to b2_linearSlop.
    shape.m_radius = std::max(std::abs(radius_) * std::max(std::abs(scale.x), std::abs(scale.y)), b2_linearSlop);
    shape.m_p = b2Vec2(offset().x * scale.x, offset().y * scale.y);
    def.shape = &shape;
    return body.CreateFixture(&def);
}

}  // namespace engine
