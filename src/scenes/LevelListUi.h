#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The level selection screen inside `parent` (a full-screen UI panel of the menu): a title, a scroll
// area of 300 level buttons built by the Data behaviour when the panel is first shown.
void buildLevelList(engine::Engine& engine, engine::SceneObject& parent);
