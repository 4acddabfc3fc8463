#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/RectF.h"
#include "platform/core/Vec2.h"

namespace engine {

class UiSystem;

// Placement of a UI element in the 540 x 960 reference layout, mapped onto the play area
// (one reference unit = playArea.h / 960 pixels). Reference coordinates run like the screen's:
// x to the right, y down, anchor (0, 0) at the parent's top-left.
//
// The element's pivot sits at the anchor point of the parent rectangle (the parent UiRect, or the
// play area for a UI root) plus `position` plus the object's local position (x, y), so placement
// animations move UI too. When anchorMin and anchorMax differ the element stretches between them
// and `size` is added to that span. The object's scale and rotation apply about the pivot and
// carry on to the children.
class UiRect : public Cloneable<UiRect> {
public:
    static constexpr float kReferenceWidth = 540, kReferenceHeight = 960;

    UiRect() = default;
    UiRect(Vec2 anchorAt, Vec2 pos, Vec2 sz) : anchorMin(anchorAt), anchorMax(anchorAt), position(pos), size(sz) {}

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    // Opacity of the element and of everything under it (a panel fading in), multiplied down the
    // tree with its parents'; the element's own colours stay as they are.
    float alpha = 1;
    // Above 0: once hidden (it or a parent switched off), its last picture stays for this many
    // seconds and fades out (a ghost: drawn, never pressed or focused). 0: it goes at once.
    float fadeOutSeconds = 0;
    // Inside such a picture: the scale its part shrinks to, about its own centre, as it fades.
    float fadeOutScale = 1;

    void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }
    // Covers the whole parent.
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        size = {0, 0};
        position = {0, 0};
    }

    // On-screen box (output pixels, before rotation) from the last layout of the UI.
    RectF screenRect() const;
    // Whether the last layout showed this element and `outputPx` fell inside it (rotation and
    // a scroll area's cut included).
    bool containsScreenPoint(Vec2 outputPx) const;
    // Width and height in reference units from the last layout (stretching resolved), or `size`
    // before the first one.
    Vec2 referenceSize() const { return laidOut_ ? refSize_ : size; }
    // `alpha` times its parents' from the last layout: what its pictures and texts are drawn with.
    float drawnAlpha() const { return laidOut_ ? alpha_ : alpha; }

    // Turns `p` about `center` by `degrees` counter-clockwise on screen (y down).
    static Vec2 rotateAbout(Vec2 p, Vec2 center, float degrees);

private:
    friend class UiSystem;
    friend class SceneRenderer;
    RectF rect_{};      // in the element's own frame (pivot-centred rotation below)
    Vec2 origin_{};     // the pivot on screen, centre of the rotation
    float angle_ = 0;   // degrees counter-clockwise
    Vec2 scale_{1, 1};  // accumulated object scale
    float alpha_ = 1;   // accumulated opacity
    RectF cut_{};      // screen area it may be seen and pressed in
    RectF childCut_{}; // the same for its children: narrowed by a scroll viewport
    const UiSystem* placedBy_ = nullptr;  // the UI system of the layout that placed it
    uint64_t serial_ = 0;                 // and that layout's number there
    Vec2 refSize_{};
    bool laidOut_ = false;
};

}  // namespace engine
