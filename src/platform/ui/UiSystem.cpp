/*
 * Places the UI elements for the frame and turns pointer input into presses, clicks, hovering and
 * scrolling. layout() walks the UiRect trees parent first, storing each visited element's box and
 * appending it to drawList_; hit tests read that list backwards, so the last one added answers
 * first. serial_ numbers the layouts, and an element carrying an older number was not shown in the
 * newest one. poll() runs the layout, then the key focus, then the pointer, because both later
 * steps rely on fresh boxes.
 */
#include "platform/ui/UiSystem.h"

#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScrollArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSlider.h"
#include "platform/device/Input.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {

// Pointer travel, in reference units, after which a press inside a scroll area becomes a drag.
constexpr float kDragThreshold = 12;

RectF intersect(RectF a, RectF b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A button that is enabled but not interactable still counts, so it stops the pointer instead of
// letting it through to what lies below.
bool isRaycastTarget(SceneObject& o) {
    if (auto* img = o.get<UiImage>(); img && img->enabled() && img->raycastTarget) return true;
    if (auto* b = o.get<UiButton>(); b && b->enabled()) return true;
    if (auto* s = o.get<ScrollArea>(); s && s->enabled()) return true;
    return false;
}

}  // namespace

Input* UiSystem::input() const { return &engine_->input(); }

UiSystem& UiSystem::of(Engine& e) {
    if (auto* s = e.system<UiSystem>()) return *s;
    return e.addSystem<UiSystem>(e);
}

void UiSystem::layout(Engine& e) {
    ++serial_;
    drawList_.clear();
    if (e.activeScene() != shownScene_) {
        shownScene_ = e.activeScene();
        shown_.clear();
    }
    // The search for roots is repeated only when the engine or the object structure has changed. A
    // rect whose parent has no UiRect starts a tree of its own, since visit() does not descend
    // through such a parent.
    if (uiRootsEngine_ != e.serial() || uiRootsStructureSerial_ != SceneObject::structureSerial()) {
        uiRootsEngine_ = e.serial();
        uiRootsStructureSerial_ = SceneObject::structureSerial();
        uiRoots_.clear();
        e.forEachLive([this](SceneObject& o) {
            SceneObject* p = o.parent();
            if (o.get<UiRect>() && !(p && p->get<UiRect>())) uiRoots_.push_back(o.id());
            return false;
        });
    }
    // A parent leaves only by a new parent or by dying with its children, so a root stays one.
    for (ObjectId id : uiRoots_) {
        SceneObject* o = e.resolve(id);
        if (!o || o->isTemplate() || o->pendingDestroy()) continue;
        if (o->activeInHierarchy()) visit(*o, nullptr);
    }
    std::erase_if(shown_, [this](const Shown& s) { return s.serial != serial_ && !fadingOut(s); });
    // What is left of the hidden ones fades out frame by frame.
    for (const Shown& s : shown_)
        if (s.serial != serial_) return wakeNextFrame();
}

void UiSystem::noteShown(UiRect& r) {
    const ObjectRef ref(&r.object());
    const double now = engine_->clock().unscaledTime;
    for (Shown& s : shown_)
        if (s.root == ref) {
            s.at = now, s.seconds = r.fadeOutSeconds, s.serial = serial_;
            return;
        }
    shown_.push_back({ref, now, r.fadeOutSeconds, serial_});
}

// With a fade of 0.5 seconds, an element last laid out at 10.0 still counts at 10.2, and closing()
// reports 0.2 / 0.5 = 0.4 for it. A fade of zero does not pass, which keeps closing() from
// dividing by zero.
bool UiSystem::fadingOut(const Shown& s) const {
    return s.serial != serial_ && engine_->clock().unscaledTime - s.at < s.seconds;
}

std::vector<UiSystem::Closing> UiSystem::closing() const {
    std::vector<Closing> out;
    const double now = engine_->clock().unscaledTime;
    for (const Shown& s : shown_)
        if (fadingOut(s)) out.push_back({s.root, static_cast<float>(std::max(0.0, now - s.at) / s.seconds)});
    return out;
}

// Places hidden elements as well, hands them all to fn, then puts the stored placement back so
// that drawing and hit tests see only the real layout. The saved entries are raw pointers written
// to after fn returns, so fn must not destroy any of these rects.
void UiSystem::forEachPlaced(Engine& e, const std::function<void(UiRect&, bool shown)>& fn) {
    layout(e);
    struct Placed {
        RectF rect, cut, childCut;
        Vec2 origin, scale, refSize;
        float angle, alpha;
        const UiSystem* by;
        uint64_t serial;
        bool laidOut;
    };
    struct Saved {
        UiRect* r;
        Placed placed;
    };
    std::vector<Saved> saved;
    std::vector<std::pair<UiRect*, bool>> placed;
    auto walk = [&](auto& self, SceneObject& obj, const UiRect* parent, bool shown) -> void {
        UiRect& r = *obj.get<UiRect>();
        saved.push_back({&r, {r.rect_, r.cut_, r.childCut_, r.origin_, r.scale_, r.refSize_, r.angle_, r.alpha_,
                              r.placedBy_, r.serial_, r.laidOut_}});
        place(r, parent);
        placed.emplace_back(&r, shown);
        for (const ObjectRef& c : obj.children()) {
            SceneObject* co = c.get();
            if (co && !co->isTemplate() && !co->pendingDestroy() && co->get<UiRect>())
                self(self, *co, &r, shown && co->activeSelf());
        }
    };
    for (ObjectId id : uiRoots_) {
        SceneObject* o = e.resolve(id);
        if (!o || o->isTemplate() || o->pendingDestroy()) continue;
        walk(walk, *o, nullptr, o->activeInHierarchy());
    }
    for (auto [r, shown] : placed) fn(*r, shown);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        UiRect& r = *it->r;
        const Placed& p = it->placed;
        r.rect_ = p.rect, r.cut_ = p.cut, r.childCut_ = p.childCut;
        r.origin_ = p.origin, r.scale_ = p.scale, r.refSize_ = p.refSize, r.angle_ = p.angle, r.alpha_ = p.alpha;
        r.placedBy_ = p.by, r.serial_ = p.serial, r.laidOut_ = p.laidOut;
    }
}

void UiSystem::visit(SceneObject& obj, const UiRect* parent) {
    UiRect& r = *obj.get<UiRect>();
    place(r, parent);
    if (auto* slider = obj.get<UiSlider>()) slider->sync();
    if (r.fadeOutSeconds > 0) noteShown(r);
    drawList_.push_back(&r);
    for (const ObjectRef& c : obj.children()) {
        SceneObject* co = c.get();
        if (co && co->activeSelf() && co->get<UiRect>()) visit(*co, &r);
    }
}

void UiSystem::place(UiRect& r, const UiRect* parent) {
    const float k = unitsToPixels();
    SceneObject& o = r.object();
    RectF pr = parent ? parent->rect_ : playArea_;
    Vec2 ps = parent ? parent->scale_ : Vec2{1, 1};

    Vec2 off = r.position + Vec2{o.localPosition.x, o.localPosition.y};
    if (parent)
        if (auto* sa = parent->object().get<ScrollArea>(); sa && sa->enabled() && sa->content == ObjectRef(&o))
            off.y -= sa->offset();

    Vec2 amin{pr.x + pr.w * r.anchorMin.x, pr.y + pr.h * r.anchorMin.y};
    Vec2 amax{pr.x + pr.w * r.anchorMax.x, pr.y + pr.h * r.anchorMax.y};
    Vec2 span = amax - amin;
    // The span between the anchors is already in pixels, while size is in units: at 2 pixels per
    // unit, a full stretch over an unscaled parent 1080 pixels wide with size.x = -40 gives 1080 -
    // 80 = 1000.
    Vec2 base{span.x + r.size.x * k * ps.x, span.y + r.size.y * k * ps.y};
    Vec2 pivotLocal{amin.x + span.x * r.pivot.x + off.x * k * ps.x, amin.y + span.y * r.pivot.y + off.y * k * ps.y};

    Vec2 ls{o.localScale.x, o.localScale.y};
    // The pressed shrink goes into the scale, so it acts about the pivot and reaches the children
    // through scale_.
    if (auto* b = o.get<UiButton>(); b && b->pressed_) ls = ls * b->pressedScale;

    // The pivot was worked out in the parent's unrotated frame, so it is turned about the parent's
    // origin to find its place on screen.
    r.origin_ = parent ? UiRect::rotateAbout(pivotLocal, parent->origin_, parent->angle_) : pivotLocal;
    r.angle_ = (parent ? parent->angle_ : 0.f) + o.localRotation;
    r.scale_ = {ps.x * ls.x, ps.y * ls.y};
    r.alpha_ = (parent ? parent->alpha_ : 1.f) * r.alpha;
    float w = std::abs(base.x * ls.x), h = std::abs(base.y * ls.y);
    r.rect_ = {r.origin_.x - w * r.pivot.x, r.origin_.y - h * r.pivot.y, w, h};
    r.refSize_ = {k * ps.x != 0 ? base.x / (k * ps.x) : 0.f, k * ps.y != 0 ? base.y / (k * ps.y) : 0.f};
    r.cut_ = parent ? parent->childCut_ : playArea_;
    r.childCut_ = r.cut_;
    // Only the children are narrowed by the viewport; the area itself keeps its parent's cut.
    // screenRect() reads rect_, origin_ and angle_, so they must be set before this.
    if (auto* sa = o.get<ScrollArea>(); sa && sa->enabled()) r.childCut_ = intersect(r.cut_, r.screenRect());
    r.placedBy_ = this;
    r.serial_ = serial_;
    r.laidOut_ = true;
}

UiRect* UiSystem::hit(Vec2 p) const {
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it) {
        UiRect* r = *it;
        if (isRaycastTarget(r->object()) && r->containsScreenPoint(p)) return r;
    }
    return nullptr;
}

// Climbing from the hit object makes a child image act for its button. The first enabled button
// ends the climb even if it is not interactable, so a button further up is not pressed in its
// place.
UiButton* UiSystem::buttonAt(Vec2 p) const {
    UiRect* h = hit(p);
    for (SceneObject* o = h ? &h->object() : nullptr; o; o = o->parent())
        if (auto* b = o->get<UiButton>(); b && b->enabled()) return b->interactable ? b : nullptr;
    return nullptr;
}

ScrollArea* UiSystem::scrollAt(Vec2 p) const {
    UiRect* h = hit(p);
    for (SceneObject* o = h ? &h->object() : nullptr; o; o = o->parent())
        if (auto* s = o->get<ScrollArea>(); s && s->enabled()) return s;
    return nullptr;
}

void UiSystem::releasePress() {
    if (SceneObject* o = pressedButton_.get())
        if (auto* b = o->get<UiButton>()) b->pressed_ = false;
    pressedButton_ = ObjectRef();
    dragArea_ = ObjectRef();
    dragging_ = false;
}

void UiSystem::hover(UiButton* b) {
    SceneObject* was = hoveredButton_.get();
    if (was && (!b || &b->object() != was))
        if (auto* old = was->get<UiButton>()) old->hovered_ = false;
    hoveredButton_ = b ? ObjectRef(&b->object()) : ObjectRef();
    if (b) b->hovered_ = true;
}

void UiSystem::poll() {
    layout(*engine_);
    // Keys and pads press buttons through the pointer: their focus goes first, whichever system came first.
    if (UiFocus* focus = engine_->system<UiFocus>()) focus->update();
    const Input& in = *input();
    const Vec2 p = in.pointerPosition();
    const float k = unitsToPixels();
    hover(in.hovering() ? buttonAt(p) : nullptr);

    // A wheel delta of 1 with a wheelStep of 80 lowers the offset by 80, which scrolls towards the
    // top.
    if (in.wheelDelta() != 0)
        if (ScrollArea* sa = scrollAt(p)) sa->setOffset(sa->offset() - in.wheelDelta() * sa->wheelStep);

    if (in.pointerDown()) {
        releasePress();
        downAt_ = p;
        if (UiButton* b = buttonAt(p)) {
            pressedButton_ = ObjectRef(&b->object());
            b->pressed_ = true;
        }
        // A button inside a scroll area arms both the press and a possible drag; the distance
        // travelled decides later which one it becomes.
        if (ScrollArea* sa = scrollAt(p)) {
            dragArea_ = ObjectRef(&sa->object());
            dragStartOffset_ = sa->offset();
        }
    }

    UiButton* pressed = pressedButton_ ? pressedButton_->get<UiButton>() : nullptr;
    if (in.pointerHeld() || in.pointerUp()) {
        ScrollArea* sa = dragArea_ ? dragArea_->get<ScrollArea>() : nullptr;
        // At 2 pixels per unit the limit is 24 pixels. Crossing it gives up the press for good:
        // returning to the button does not bring the click back, because pressedButton_ is
        // cleared.
        if (sa && !dragging_ && (p - downAt_).length() > kDragThreshold * k) {
            dragging_ = true;
            if (pressed) pressed->pressed_ = false;
            pressedButton_ = ObjectRef();
            pressed = nullptr;
        }
        if (sa && dragging_) {
            const UiRect* view = sa->object().get<UiRect>();
            float scaleY = view ? view->scale_.y : 1.f;
            float perUnit = k * (scaleY != 0 ? std::abs(scaleY) : 1.f);
            // Measured from the press point rather than added up per frame: at 2 pixels per unit,
            // moving 60 pixels up sets the offset 30 units above its value at the press, before
            // clamping.
            sa->setOffset(dragStartOffset_ + (downAt_.y - p.y) / perUnit);
        } else if (pressed) {
            pressed->pressed_ = buttonAt(p) == pressed;
        }
    }

    if (in.pointerUp()) {
        // Decided before releasePress(), which resets dragging_. The click comes last because its
        // handler may destroy the button, and nothing here touches it afterwards.
        bool click = pressed && !dragging_ && buttonAt(p) == pressed;
        releasePress();
        if (click) pressed->click();
    }
}

}  // namespace engine
