#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The daily spin wheel screen (hidden). `badge` is the menu's mark shown while a spin is available.
engine::SceneObject& buildSpinWheelPanel(engine::Engine& e, engine::SceneObject* parent, engine::SceneObject& badge,
                                         engine::SceneObject& menu);
