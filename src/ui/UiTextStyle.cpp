/*
 * Turns a style into components on one object: always a text, plus an outline with its colour and
 * width when outlined is set.
 */
#include "ui/UiTextStyle.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/TextOutline.h"
#include "platform/ui/ui.h"

engine::UiText& UiTextStyle::addTo(engine::SceneObject& on, const std::string& text) const {
    auto& t = on.add<engine::UiText>(text, size, color);
    if (outlined) {
        auto& o = on.add<engine::TextOutline>();
        o.color = outline;
        o.width = outlineWidth;
    }
    return t;
}
