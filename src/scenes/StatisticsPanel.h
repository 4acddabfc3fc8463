#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The player's statistics screen (hidden): the stars of the whole game across the top, then two
// columns of figure boxes, and a close button. Returns the object to show.
engine::SceneObject& buildStatisticsPanel(engine::Engine& e, engine::SceneObject* parent);
