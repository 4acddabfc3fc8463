#pragma once

namespace engine {

// How much of an image is drawn and from which side: a progress bar or a clock cut.
struct ImageStyle {
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    // Horizontal: Left = 0, Right = 1 (the side the fill grows from; Left cuts the right side away).
    // Vertical: Bottom = 0, Top = 1.
    // Radial360: the sweep starts at Bottom = 0, Right = 1, Top = 2, Left = 3.
    enum FillOrigin { Left = 0, Right = 1, Bottom = 0, Top = 1 };
    enum RadialOrigin { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;  // 0..1
    int fillOrigin = 0;
    bool fillClockwise = true;  // Radial360 only
    bool flipX = false;         // mirrors the drawn result, fill cut included
    // Below 1 the image is drawn at this fraction of the size it is rasterised at: a popup growing to
    // its full size is rasterised once, at that size, instead of at every step.
    float drawnScale = 1;
    // Above 0 the picture is drawn lighter by this share of its own colours (a hover look); a tint
    // can only darken.
    float brighten = 0;
    bool operator==(const ImageStyle&) const = default;
};

}  // namespace engine
