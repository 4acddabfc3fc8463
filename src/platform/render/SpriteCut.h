#pragma once
#include "platform/core/Component.h"
#include "platform/core/Vec2.h"

namespace engine {

class SceneObject;

// Keeps the sprites of its object's children (and theirs) inside a rectangle: `size` world units
// around the object's world position plus `offset`, axis-aligned. A board uses it so that tiles
// dropping in from above appear at its top edge rather than over what stands above it.
class SpriteCut : public Cloneable<SpriteCut> {
public:
    SpriteCut() = default;
    SpriteCut(Vec2 offsetFromObject, Vec2 worldSize) : offset(offsetFromObject), size(worldSize) {}

    Vec2 offset{0, 0};
    Vec2 size{1, 1};

    // The nearest cut on `o`'s parents, or null.
    static const SpriteCut* above(const SceneObject& o);
};

}  // namespace engine
