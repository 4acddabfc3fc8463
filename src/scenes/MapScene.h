#pragma once
namespace engine {
class Engine;
}

// The level map: six pages of 50 level buttons with page-turn and back buttons, reached from the menu.
void buildMapScene(engine::Engine& engine);
