#pragma once

// World layout of the board, shared with tests and the autoplayer.
struct PlayLayout {
    static constexpr float cameraHalfHeight = 5.0f;
    static constexpr float boardY = -2.75f;  // world y of the board parent; the floor's top lies at its origin
    static constexpr float tileSize = 0.64f;   // collider height: the stacking step
    static constexpr float tileWidth = 0.58f;  // collider width
    static constexpr float tileMass = 2.5f;
    static constexpr float gravity = 25.0f;
    static constexpr int columns = 7;

    // Where a tile's sound sits between the speakers: from the left for the first column to the right for the
    // last, half-way out at the edges so that no sound leaves one speaker silent.
    static constexpr float edgePan = 0.5f;
    static constexpr float columnPan(float column) {
        const float half = (columns - 1) * 0.5f;
        const float p = (column - half) / half * edgePan;
        return p < -edgePan ? -edgePan : p > edgePan ? edgePan : p;
    }
};
