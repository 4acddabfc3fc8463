/*
 * Maps points between the screen and an element's unrotated box, using what the last layout
 * stored. A hit test turns the point back by the element's angle, and fails unless its system's
 * newest layout placed the element.
 */
#include "platform/ui/UiRect.h"

#include <cmath>

#include "platform/ui/UiSystem.h"

namespace engine {

Vec2 UiRect::rotateAbout(Vec2 p, Vec2 c, float degrees) {
    if (degrees == 0) return p;
    float a = degrees * 3.14159265f / 180.f;
    float cs = std::cos(a), sn = std::sin(a);
    Vec2 d = p - c;
    return {c.x + cs * d.x + sn * d.y, c.y - sn * d.x + cs * d.y};
}

RectF UiRect::screenRect() const {
    Vec2 centre = rotateAbout(rect_.center(), origin_, angle_);
    return RectF::centeredAt(centre, rect_.w, rect_.h);
}

bool UiRect::containsScreenPoint(Vec2 p) const {
    if (!placedBy_ || serial_ != placedBy_->layoutSerial()) return false;
    if (!cut_.contains(p)) return false;
    return rect_.contains(rotateAbout(p, origin_, -angle_));
}

}  // namespace engine
