#pragma once
#include "board/PlayLayout.h"

namespace engine {
class Engine;
}

// Builds the play scene: camera, theme displays, board parent and floor, tile and effect templates, the
// play state, board builder, touch controller and HUD.
void buildPlayScene(engine::Engine& e);
