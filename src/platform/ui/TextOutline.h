#pragma once
#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace engine {

// The outline effect of a text label: while this component is on, the label on the same object
// is drawn outlined.
class TextOutline : public Cloneable<TextOutline> {
public:
    Color color{0, 0, 0, 1};
    float width = 2;  // reference units
};

}  // namespace engine
