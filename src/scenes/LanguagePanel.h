#pragma once
namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

// The language dialog of the menu: "as on this device" and each language by its own name; the
// current choice shows green. Returns the dialog's backdrop, hidden; showing it opens the panel.
engine::SceneObject& buildLanguagePanel(engine::Engine& e, engine::SceneObject* parent);
