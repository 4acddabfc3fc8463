/*
 * Converts between y-up world units and y-down output pixels with one scale for both axes: a play
 * area 1080 high with halfHeight 5 gives 108 pixels per unit.
 */
#include "platform/render/Camera.h"

namespace engine {

float Camera::pixelsPerUnit(RectF pa) const { return halfHeight > 0 ? pa.h / (2 * halfHeight) : 0.f; }

float Camera::halfWidth(RectF pa) const { return pa.h > 0 ? halfHeight * pa.w / pa.h : 0.f; }

Vec2 Camera::worldToScreen(Vec2 world, RectF pa) const {
    float ppu = pixelsPerUnit(pa);
    Vec2 c = pa.center();
    return {c.x + (world.x - center.x) * ppu, c.y - (world.y - center.y) * ppu};
}

Vec2 Camera::screenToWorld(Vec2 p, RectF pa) const {
    float ppu = pixelsPerUnit(pa);
    // Without a scale there is no inverse, so the view's centre is returned.
    if (ppu <= 0) return center;
    Vec2 c = pa.center();
    return {center.x + (p.x - c.x) / ppu, center.y - (p.y - c.y) / ppu};
}

}  // namespace engine
