#pragma once
namespace engine {
class Engine;
}

// The "welcome" scene: the loading bar, the main menu and the screens it opens.
void buildWelcomeScene(engine::Engine& e);
