#pragma once

namespace engine {
class Engine;
}

// The play scene's level-flow content: time bar, notices, video offer, rate prompt, win and
// game-over panels, pause panel and the pause object, wired to the touch controller when the
// board built one.
void buildPlayFlowUi(engine::Engine& engine);
