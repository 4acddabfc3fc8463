#pragma once
#include <string>
#include <vector>

namespace engine {
class Engine;
}

// Registers every scene of the game with its build index and names (sceneList() tells them).
void registerAllScenes(engine::Engine& engine);
// The build index of every scene, in order.
std::vector<int> sceneIndexes();

// "" when `scene` is the name or the build index of one of those scenes; otherwise a message that lists them.
std::string unknownSceneMessage(const std::string& scene);
// Every scene by index and name: "0 consent, 1 loading, 2 welcome, 3 Play or play or 4 map".
std::string sceneList();
// Whether `scene` (a name or a build index) is the play scene.
bool isPlayScene(const std::string& scene);
