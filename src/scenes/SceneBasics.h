#pragma once
// What each front-end scene starts with: its camera and the music player.
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The camera with the plum clear colour.
void buildMenuCamera(engine::Engine& e);
// The music player "SoundEff": muted until the stored sound switch says otherwise.
engine::SceneObject& buildMusicPlayer(engine::Engine& e);
