#pragma once
// What the scene builders make besides their UI (which `UiBuilder` makes): the front-end scenes'
// camera and music player, and the sprites of the world the board and the map are drawn in.
#include <string>

#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

namespace engine {
class Engine;
class SceneObject;
class SpriteDisplay;
}  // namespace engine

// The camera with the plum clear colour.
void buildMenuCamera(engine::Engine& e);
// The music player "SoundEff": muted until the stored sound switch says otherwise.
engine::SceneObject& buildMusicPlayer(engine::Engine& e);
// A sprite of `size` world units on `on`, drawn at `order` (the higher in front).
engine::SpriteDisplay& addSprite(engine::SceneObject& on, std::string image, engine::Vec2 size, int order,
                                 float alpha = 1);
// An object at `pos` under `parent` (null for a root) carrying such a sprite.
engine::SceneObject& sprite(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string image,
                            engine::Vec3 pos, engine::Vec2 size, int order);
