#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"

namespace engine {

// A vertical scrolling viewport: its object's UiRect is the window, `content` (a child with a
// UiRect) is laid out `offset` reference units higher. Drags and the wheel scroll it; what falls
// outside the viewport is neither drawn nor pressable.
class ScrollArea : public Cloneable<ScrollArea, Behaviour> {
public:
    ObjectRef content;
    Vec2 contentSize{540, 960};  // reference units
    float wheelStep = 80;        // reference units per wheel notch

    float offset() const { return offset_; }
    void setOffset(float o);  // clamped to 0..maxOffset()
    float maxOffset() const;  // content height beyond the viewport's height
    float normalizedPosition() const;  // 0 at the top, 1 at the bottom

    void references(RefVisitor& v) override { v(content); }
    void onCreate() override;  // makes sure the engine dispatches the pointer to the UI

private:
    float offset_ = 0;
};

}  // namespace engine
