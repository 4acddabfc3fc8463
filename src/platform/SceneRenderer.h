#pragma once
#include <vector>

namespace engine {

class Engine;
class Canvas;
class SpriteDisplay;

// One picture of the scene: letterbox bars and the camera's clear colour, the sprites by sorting
// order then z (further back first), the UI in hierarchy order, then the GUI pass and its overlays.
class SceneRenderer {
public:
    void draw(Engine& e, Canvas& canvas);

private:
    std::vector<SpriteDisplay*> sprites_;  // reused between frames
};

}  // namespace engine
