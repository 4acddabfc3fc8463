/*
 * Decides whether a sprite is drawn; the null-owner test must precede the owner's calls.
 */
#include "platform/render/SpriteDisplay.h"

#include "platform/core/SceneObject.h"

namespace engine {

bool SpriteDisplay::visible() const {
    SceneObject* o = ownerOrNull();
    return enabled() && o && !o->isTemplate() && o->activeInHierarchy() && !image.empty();
}

}  // namespace engine
