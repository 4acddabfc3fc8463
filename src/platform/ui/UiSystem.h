#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/RectF.h"
#include "platform/core/Vec2.h"

namespace engine {

class Engine;
class Input;
class SceneObject;
class UiRect;
class UiButton;
class ScrollArea;

// The pointer side of the UI and the layout both the draw pass and the pointer use. poll() runs
// before the frame steps: it lays the UI out over the last play area drawn, then hands presses,
// clicks, scroll drags and the wheel to the widgets.
class UiSystem : public EngineSystem {
public:
    // The engine's UI system, added on first use (the first button or scroll area shown, or the
    // first draw pass), so scenes need not remember it.
    static UiSystem& of(Engine& e);

    // The pointer read by poll(): the engine's own input.
    Input* input() const;

    // The play area of the current drawing surface; the draw pass keeps it up to date.
    RectF playArea() const { return playArea_; }
    void setPlayArea(RectF pa) { playArea_ = pa; }
    float unitsToPixels() const { return playArea_.h / 960.f; }

    // Lays out every shown UiRect; the list is in drawing order (parents first, earlier siblings
    // first, roots in creation order).
    void layout(Engine& e);
    const std::vector<UiRect*>& drawList() const { return drawList_; }
    // Hands `fn` every UiRect, placed where it would be were it shown now, and whether the last
    // layout showed it (hidden: it or a parent is inactive, a panel not up yet). The shown layout
    // is left as it was.
    void forEachPlaced(Engine& e, const std::function<void(UiRect&, bool shown)>& fn);
    // The topmost raycast target under the point (UiImage with raycastTarget, UiButton or
    // ScrollArea), or null.
    UiRect* hit(Vec2 outputPx) const;
    UiButton* buttonAt(Vec2 outputPx) const;

    // An element with a fadeOutSeconds that the last layout no longer showed, hidden for less than
    // that: its picture is fading (`progress` 0 to 1). Nothing of it is laid out, hit or focused.
    struct Closing {
        ObjectRef root;
        float progress;
    };
    std::vector<Closing> closing() const;

    // Presses, drags and the wheel are input, and the layout follows what frames change; while a
    // hidden element's picture fades out it asks for the next frame.
    void poll() override;

    // Counts this system's layouts, so an element can tell whether the latest one placed it.
    uint64_t layoutSerial() const { return serial_; }

    explicit UiSystem(Engine& e) : engine_(&e) {}

private:
    void visit(SceneObject& obj, const UiRect* parent);
    void place(UiRect& r, const UiRect* parent);
    void releasePress();
    void hover(UiButton* b);
    ScrollArea* scrollAt(Vec2 outputPx) const;

    uint64_t serial_ = 0;
    Engine* engine_;
    // The elements that fade out when hidden, seen shown lately: when, and by which layout.
    struct Shown {
        ObjectRef root;
        double at;
        float seconds;
        uint64_t serial;
    };
    std::vector<Shown> shown_;
    const void* shownScene_ = nullptr;  // a new scene starts with none: its first picture replaces them all
    void noteShown(UiRect& r);
    bool fadingOut(const Shown& s) const;
    RectF playArea_{0, 0, 540, 960};
    std::vector<UiRect*> drawList_;
    // The objects that carry a UiRect under no parent with one, in creation order: a layout starts
    // from each and places the rest through their parents. Found again only after the structure
    // changed somewhere (a component attached, a new parent, a spawned tree).
    std::vector<ObjectId> uiRoots_;
    uint64_t uiRootsStructureSerial_ = 0;
    uint32_t uiRootsEngine_ = 0;

    ObjectRef pressedButton_;
    ObjectRef hoveredButton_;
    ObjectRef dragArea_;
    bool dragging_ = false;
    Vec2 downAt_{};
    float dragStartOffset_ = 0;
};

}  // namespace engine
