#pragma once
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Vec2.h"

namespace engine {

// A picture in the world, centred on its object's world position and turned by its world rotation.
// Switching the component off (the game's "renderer" switch) or hiding the object stops the drawing.
class SpriteDisplay : public Cloneable<SpriteDisplay> {
public:
    SpriteDisplay() = default;
    SpriteDisplay(std::string imageName, Vec2 worldSize) : image(std::move(imageName)), size(worldSize) {}

    std::string image;   // asset name: "tile_3" draws assets/tile_3.svg
    Vec2 size{1, 1};     // world units, multiplied by the object's lossy scale
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;  // higher draws later (in front); ties go by z, larger z further back
    bool flipX = false;
    float brighten = 0;  // drawn lighter by this share of its colours (a hover look)

    bool visible() const;
};

}  // namespace engine
