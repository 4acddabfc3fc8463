/*
 * Finds the nearest enabled SpriteCut by climbing from the parent; a disabled one lets the search
 * continue.
 */
#include "platform/render/SpriteCut.h"

#include "platform/core/SceneObject.h"

namespace engine {

const SpriteCut* SpriteCut::above(const SceneObject& o) {
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        if (const auto* c = p->get<SpriteCut>(); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace engine
