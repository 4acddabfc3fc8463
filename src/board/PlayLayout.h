#pragma once

// World layout of the board, shared with tests and the autoplayer.
struct PlayLayout {
    static constexpr float cameraHalfHeight = 5.0f;
    static constexpr float boardY = -2.75f;  // world y of the board parent; the floor's top lies at its origin
    static constexpr float tileSize = 0.64f;   // collider height: the stacking step
    static constexpr float tileWidth = 0.58f;  // collider width
    static constexpr float tileMass = 2.5f;
    static constexpr float gravity = 25.0f;
};
