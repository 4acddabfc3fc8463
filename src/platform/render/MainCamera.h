#pragma once
#include "platform/render/Camera.h"
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace engine {

class Engine;

// The view the world is drawn through. Its centre follows the object's world position.
class MainCamera : public Cloneable<MainCamera> {
public:
    float halfHeight = 5;  // world units from the centre to the top of the play area
    Color clearColor{0.1f, 0.1f, 0.12f, 1};

    // The first shown main camera, or null.
    static MainCamera* current(Engine& e);

    Camera camera() const;
    // Output pixels to world units over the play area the last draw pass used.
    Vec2 screenToWorld(Vec2 outputPx) const;
    Vec2 worldToScreen(Vec2 world) const;
};

}  // namespace engine
