/*
 * Finds the nearest enabled SpriteClip by walking up from the parent, so the object's own is
 * passed over.
 */
#include "platform/render/SpriteClip.h"

#include "platform/core/SceneObject.h"

namespace engine {

const SpriteClip* SpriteClip::above(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (const auto* c = p->get<SpriteClip>(); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace engine
