#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Vec2.h"

namespace engine {

// Arranges the UiRect children of its object in rows of `columns` cells, top-left first, each row
// centred in the object's width. Runs every frame, so spawned children find their place at once.
class GridLayout : public Cloneable<GridLayout, Behaviour> {
public:
    int columns = 5;
    Vec2 cellSize{90, 90};
    Vec2 spacing{12, 20};
    float paddingTop = 10;

    void arrange();
    void onFrame() override { arrange(); }
    void onStart() override { arrange(); }
};

}  // namespace engine
