/*
 * Keeps a value within a range and passes its share of that range to the fill image.
 */
#include "platform/ui/UiSlider.h"

#include <algorithm>

namespace engine {

void UiSlider::setValue(float v) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value_ = std::clamp(v, lo, hi);
    sync();
}

float UiSlider::normalizedValue() const {
    float span = maxValue - minValue;
    if (span == 0) return 0;
    // A reversed range works too: from 10 down to 0, a value of 4 gives -6 / -10 = 0.6.
    return std::clamp((value_ - minValue) / span, 0.f, 1.f);
}

void UiSlider::sync() {
    if (UiImage* img = fillImage.get()) {
        if (img->style.fillMethod == ImageStyle::FillMethod::None)
            img->style.fillMethod = ImageStyle::FillMethod::Horizontal;
        img->setFillAmount(normalizedValue());
    }
}

}  // namespace engine
