#pragma once
#include <algorithm>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/render/TextStyle.h"

namespace engine {

// A text label drawn in its object's UiRect. UTF-8; '\n' starts a new line.
class UiText : public Cloneable<UiText> {
public:
    UiText() = default;
    explicit UiText(std::string t, float size = 32, Color c = {1, 1, 1, 1})
        : text(std::move(t)), fontSize(size), color(c) {}

    std::string text;
    float fontSize = 32;  // reference units
    Color color{1, 1, 1, 1};
    TextStyle::HAlign hAlign = TextStyle::HAlign::Center;
    TextStyle::VAlign vAlign = TextStyle::VAlign::Middle;
    bool bold = true;
    // Reference units kept clear inside the box, and the smallest size the text may shrink to
    // before it wraps; 0 lets it lose up to 30 % of fontSize but never go below the readable size.
    float margin = 4;
    float minFontSize = 0;
    static constexpr float kReadableSize = 16;
    float shrinkLimit() const {
        const float floor = minFontSize > 0 ? minFontSize : std::max(kReadableSize, fontSize * 0.7f);
        return std::min(fontSize, floor);
    }
};

}  // namespace engine
