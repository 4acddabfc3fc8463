#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The rules page (hidden): the game's five fixed rule texts on one panel, opened from the tutorial
// panel's "Rules" button. Returns the object to show; it pauses play while shown.
engine::SceneObject& buildRulesPanel(engine::Engine& e, engine::SceneObject* parent);
