#pragma once
#include "platform/core/RectF.h"
#include "platform/core/Vec2.h"

namespace engine {

// Orthographic view of the world (y up) onto a play area in output pixels (y down): `center`
// sits in the middle of the play area and `halfHeight` world units reach its top edge.
class Camera {
public:
    Vec2 center{0, 0};
    float halfHeight = 5;

    float pixelsPerUnit(RectF playArea) const;
    float halfWidth(RectF playArea) const;
    Vec2 worldToScreen(Vec2 world, RectF playArea) const;
    Vec2 screenToWorld(Vec2 screenPx, RectF playArea) const;
};

}  // namespace engine
