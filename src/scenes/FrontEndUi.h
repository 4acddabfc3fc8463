#pragma once
// Building blocks the consent, loading and menu scenes share, so the front end has one look: deep
// plum backdrops, cream panels with a ribbon header, pill and round buttons with outlined labels.
#include <string>

#include "platform/core/Color.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"
#include "ui/Palette.h"
#include "ui/UiTextStyle.h"

namespace engine {
class Engine;
class SceneObject;
class UiText;
}  // namespace engine

namespace frontui {

using namespace palette;

// A UI object placed with its centre `pos` reference units from `anchor` of its parent.
engine::SceneObject& node(engine::Engine& e, engine::SceneObject* parent, std::string name, engine::Vec2 anchor,
                          engine::Vec2 pos, engine::Vec2 size);
// A UI object covering its whole parent.
engine::SceneObject& cover(engine::Engine& e, engine::SceneObject* parent, std::string name);
engine::SceneObject& picture(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string image,
                             engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
engine::UiText& label(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string text,
                      float fontSize, engine::Color color, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                      bool outlined = false);
engine::UiText& label(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string text,
                      const UiTextStyle& style, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size);
// A pill button with a label; a click calls `method` on the behaviours of `target`.
engine::SceneObject& wideButton(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string text,
                                std::string face, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                                engine::ObjectRef target, std::string method);
// A round button carrying a white icon.
engine::SceneObject& roundButton(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string icon,
                                 engine::Vec2 anchor, engine::Vec2 pos, float diameter, engine::ObjectRef target,
                                 std::string method);
// A dialog: a dimmed, input-blocking backdrop over the whole screen with a cream panel and a ribbon
// title. Returns the panel; its parent (the backdrop) is what is shown and hidden.
engine::SceneObject& dialog(engine::Engine& e, engine::SceneObject* parent, std::string name, std::string title,
                            engine::Vec2 size, engine::Vec2 pos = {0, 0});
// A dialog's round close button at the panel's top-right corner: it hides the dialog, and the back
// key presses it while the dialog is on top.
engine::SceneObject& closeButton(engine::Engine& e, engine::SceneObject& panel);
// The camera with the plum clear colour.
void camera(engine::Engine& e);
// The music player "SoundEff": muted until the stored sound switch says otherwise.
engine::SceneObject& musicPlayer(engine::Engine& e);
// A slowly turning decoration.
engine::SceneObject& turningDeco(engine::Engine& e, engine::SceneObject* parent, std::string image,
                                 engine::Vec2 anchor, engine::Vec2 pos, float size, float alpha = 1);

}  // namespace frontui
