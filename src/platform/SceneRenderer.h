#pragma once
namespace engine {

class Engine;
class Canvas;

// One picture of the scene: letterbox bars and the camera's clear colour, the sprites by sorting
// order then z (further back first), the UI in hierarchy order, then the GUI pass and its overlays.
class SceneRenderer {
public:
    static void draw(Engine& e, Canvas& canvas);
};

}  // namespace engine
