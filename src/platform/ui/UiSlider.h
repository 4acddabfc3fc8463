#pragma once
#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiImage.h"

namespace engine {

// A bar showing `value` between `minValue` and `maxValue` as the fill amount of `fillImage`.
class UiSlider : public Cloneable<UiSlider> {
public:
    float minValue = 0, maxValue = 1;
    Ref<UiImage> fillImage;

    float value() const { return value_; }
    void setValue(float v);  // clamped into minValue..maxValue
    float normalizedValue() const;

    // Brings the fill image up to date (done by every UI layout too, so changing the range holds).
    void sync();

    void references(RefVisitor& v) override { v(fillImage); }

private:
    float value_ = 0;
};

}  // namespace engine
