#include "platform/render/MainCamera.h"

#include "platform/core/Engine.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiSystem.h"

namespace engine {

MainCamera* MainCamera::current(Engine& e) {
    // Asked by several behaviours every frame, and finding it walks every object: the camera found is
    // kept while it stays alive, shown and enabled (a scene has one; a scene load replaces it).
    static uint32_t engineSerial = 0;
    static Ref<MainCamera> found;
    if (engineSerial == e.serial())
        if (MainCamera* c = found.get(); c && c->enabled() && c->object().activeInHierarchy()) return c;
    engineSerial = e.serial();
    found = nullptr;
    for (MainCamera* c : e.findAll<MainCamera>())
        if (c->enabled()) {
            found = c;
            break;
        }
    return found.get();
}

Camera MainCamera::camera() const {
    Camera c;
    c.halfHeight = halfHeight;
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
