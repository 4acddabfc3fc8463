#pragma once
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/render/ImageStyle.h"

namespace engine {

// A picture filling its object's UiRect; an empty image name draws a plain rectangle of `color`.
// A raycast target catches the pointer: buttons below it (in drawing order) get no press, which is
// how a full-screen image becomes an input-blocking layer.
class UiImage : public Cloneable<UiImage> {
public:
    UiImage() = default;
    explicit UiImage(std::string name, Color c = {1, 1, 1, 1}) : image(std::move(name)), color(c) {}

    std::string image;
    // Art the element may be switched to later (a tutorial's other pages): made ahead in a window.
    std::vector<std::string> laterImages;
    Color color{1, 1, 1, 1};
    ImageStyle style;  // fill amount and method
    bool raycastTarget = true;

    float fillAmount() const { return style.fillAmount; }
    void setFillAmount(float f) { style.fillAmount = f < 0 ? 0.f : f > 1 ? 1.f : f; }
};

}  // namespace engine
