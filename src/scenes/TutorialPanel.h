#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The paged tutorial panel (hidden), for the menu's help button and the first level ever played.
// Returns the object to show; showing it pauses play until its play button hides it again.
engine::SceneObject& buildTutorialPanel(engine::Engine& e, engine::SceneObject* parent);
