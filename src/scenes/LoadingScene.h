#pragma once
namespace engine {
class Engine;
}

// Scene index 1: the title card that waits, fades out and opens the menu.
void buildLoadingScene(engine::Engine& e);
