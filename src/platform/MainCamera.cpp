/*
 * Picks the first enabled camera in the scene and converts points between output pixels and world
 * units. Both conversions build a Camera from the owner's current position and measure against the
 * same play area.
 */
#include "platform/MainCamera.h"

#include "platform/Engine.h"
#include "platform/UiSystem.h"

namespace engine {

MainCamera* MainCamera::current(Engine& e) {
    for (MainCamera* c : e.findAll<MainCamera>())
        if (c->enabled()) return c;
    return nullptr;
}

Camera MainCamera::camera() const {
    Camera c;
    c.halfHeight = halfHeight;
    // Without an owner, the centre keeps Camera's default.
    if (SceneObject* o = ownerOrNull()) {
        Vec3 p = o->position();
        c.center = {p.x, p.y};
    }
    return c;
}

Vec2 MainCamera::screenToWorld(Vec2 outputPx) const {
    return camera().screenToWorld(outputPx, UiSystem::of(object().engine()).playArea());
}

Vec2 MainCamera::worldToScreen(Vec2 world) const {
    return camera().worldToScreen(world, UiSystem::of(object().engine()).playArea());
}

}  // namespace engine
