#pragma once
#include "platform/core/Color.h"

namespace engine {

struct TextStyle {
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };

    float sizePx = 32;  // em size in output pixels
    Color color{1, 1, 1, 1};
    bool outline = false;
    Color outlineColor{0, 0, 0, 1};
    float outlineWidthPx = 2;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool bold = true;
    // Kept clear inside the box on every side.
    float marginPx = 0;
    // Text too large for its box shrinks, down to this size, before it wraps; 0 keeps sizePx.
    float minSizePx = 0;
    // Below 1 the text is drawn at this fraction of the sizes above and fills the box it is given
    // (a popup growing to its full size). A window lays it out and renders it once, at full size,
    // and scales that picture; headless it is laid out at the scaled sizes.
    float drawnScale = 1;
    bool operator==(const TextStyle&) const = default;
};

}  // namespace engine
