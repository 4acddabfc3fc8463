#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The sound settings dialog of the menu: a music and an effects volume slider and the reduced-motion
// switch. Returns the dialog's backdrop, hidden; showing it is what opens the panel.
engine::SceneObject& buildSoundSettingsPanel(engine::Engine& e, engine::SceneObject* parent);
