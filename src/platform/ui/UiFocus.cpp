/*
 * Lets keys or a pad work the buttons by moving a focus and pressing through the shared pointer.
 * Each frame update() turns the navigation input into a step, moveFocus() picks a target among
 * candidates(), and the action key becomes a pointer press at the target's centre; onGui() draws
 * the ring. Candidates and boxes come from the UI system's last layout, so that layout has to run
 * before update() for the choice to match the screen.
 */
#include "platform/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/SceneObject.h"
#include "platform/device/Input.h"
#include "platform/render/Gui.h"
#include "platform/ui/ScrollArea.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

Vec2 centreOf(const RectF& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

ScrollArea* scrollAreaAbove(const SceneObject& o) {
    for (SceneObject* p = o.parent(); p; p = p->parent())
        if (auto* sa = p->get<ScrollArea>(); sa && sa->enabled()) return sa;
    return nullptr;
}

bool inside(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

}  // namespace

UiFocus& UiFocus::of(Engine& e) {
    if (UiFocus* f = e.system<UiFocus>()) return *f;
    return e.addSystem<UiFocus>(e);
}

UiButton* UiFocus::focused() const {
    SceneObject* o = focus_.get();
    return o ? o->get<UiButton>() : nullptr;
}

std::vector<UiButton*> UiFocus::candidates() const {
    std::vector<UiButton*> out;
    UiSystem* ui = engine_->system<UiSystem>();
    if (!ui) return out;
    for (UiRect* r : ui->drawList()) {
        auto* b = r->object().get<UiButton>();
        if (!b || !b->enabled() || !b->interactable) continue;
        const RectF box = r->screenRect();
        if (box.w < 1 || box.h < 1) continue;
        // Asking what a pointer would press at the centre drops buttons covered by a panel or cut
        // away, with no separate notion of layers.
        if (ui->buttonAt(centreOf(box)) == b) {
            out.push_back(b);
            continue;
        }
        // Scrolled out of its view, but the view itself is on top: scrolling brings it back.
        ScrollArea* sa = scrollAreaAbove(r->object());
        const UiRect* view = sa ? sa->object().get<UiRect>() : nullptr;
        if (!view) continue;
        // The view's own centre stands in for the hidden button: if the hit there lies outside the
        // scroll area, something covers the view and the button is left out.
        const UiRect* top = ui->hit(centreOf(view->screenRect()));
        if (top && inside(top->object(), sa->object())) out.push_back(b);
    }
    return out;
}

void UiFocus::moveFocus(NavStepper::Step step) {
    const std::vector<UiButton*> all = candidates();
    if (all.empty()) {
        focus_ = ObjectRef();
        return;
    }
    UiButton* current = focused();
    const bool stillThere = current && std::find(all.begin(), all.end(), current) != all.end();
    UiSystem& ui = UiSystem::of(*engine_);
    const RectF pa = ui.playArea();
    // An empty step keeps a focus that is still a candidate and replaces a lost one, which is how
    // update() repairs the focus on frames without a key.
    if (!stillThere || !shown_ || !step) {
        if (stillThere) return;
        // The first key shows the focus where a player's eye would be: the button nearest the middle.
        const Vec2 mid = centreOf(pa);
        UiButton* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (UiButton* b : all) {
            const float d = (centreOf(b->object().get<UiRect>()->screenRect()) - mid).length();
            if (d < bestD) bestD = d, best = b;
        }
        focus_ = ObjectRef(&best->object());
        return;
    }
    const Vec2 from = centreOf(current->object().get<UiRect>()->screenRect());
    const float len = std::sqrt(float(step.dx * step.dx + step.dy * step.dy));
    const Vec2 dir{float(step.dx) / len, float(step.dy) / len};
    UiButton* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (UiButton* b : all) {
        if (b == current) continue;
        const Vec2 d = centreOf(b->object().get<UiRect>()->screenRect()) - from;
        // Splits the offset into distance along the direction and distance to its side; a button
        // level with or behind the current one has almost no positive distance along and is passed
        // over.
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // Within a 60-degree cone, nearest along the way first; off to the side counts double.
        if (across > along * 1.8f) continue;
        // A button 100 along and 20 across scores 140 and beats one 80 along and 40 across, which
        // scores 160.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = b;
    }
    if (best) {
        focus_ = ObjectRef(&best->object());
        scrollIntoView(*best);
    }
}

void UiFocus::scrollIntoView(UiButton& b) {
    ScrollArea* sa = scrollAreaAbove(b.object());
    const UiRect* view = sa ? sa->object().get<UiRect>() : nullptr;
    if (!view) return;
    const RectF v = view->screenRect(), r = b.object().get<UiRect>()->screenRect();
    const float perUnit = UiSystem::of(*engine_).unitsToPixels();
    if (!(perUnit > 0)) return;
    const float margin = 12 * perUnit;
    // A larger offset moves the content up. At 2 pixels per unit the margin is 24 pixels, so a
    // button top at 84 in a view starting at 100 lowers the offset by (100 + 24 - 84) / 2 = 20
    // units.
    if (r.y < v.y + margin) sa->setOffset(sa->offset() - (v.y + margin - r.y) / perUnit);
    else if (r.y + r.h > v.y + v.h - margin) sa->setOffset(sa->offset() + (r.y + r.h - (v.y + v.h - margin)) / perUnit);
}

void UiFocus::poll() { update(); }

void UiFocus::update() {
    // Both poll() and the UI system's poll call this, so the frame number makes the second call do
    // nothing; otherwise one key press could be handled twice.
    if (engine_->clock().frame == lastFrame_) return;
    lastFrame_ = engine_->clock().frame;
    Input& in = engine_->input();
    if (!in.navActive() || (otherLeads_ && otherLeads_())) {
        // Losing the lead in the middle of a press must still release the pointer put down here,
        // or it would stay held.
        if (pressing_) in.scriptUp(), pressing_ = false;
        shown_ = false;
        stepper_.reset();
        return;
    }
    if (!shown_) {
        // The first key only shows where the focus is: a player cannot aim a key at a focus not yet seen.
        moveFocus({});
        shown_ = focused() != nullptr;
        stepper_.reset();
        return;
    }
    const double now = engine_->clock().unscaledTime;
    const NavStepper::Step step = stepper_.update(in, now);
    // A held key repeats by itself.
    if (const double next = stepper_.nextStepIn(now); next >= 0) wakeAfterUnscaled(next);
    // Also when nothing was pressed: a panel that opened or closed takes the focus with it.
    moveFocus(step);
    UiButton* b = focused();
    shown_ = b != nullptr;
    if (!b) return;
    const Vec2 at = centreOf(b->object().get<UiRect>()->screenRect());
    if ((in.navPressed() & Input::NavAction) && !in.pointerHeld()) {
        in.navPress(at);
        pressing_ = true;
    } else if (pressing_ && !(in.navHeld() & Input::NavAction)) {
        in.scriptUp();
        pressing_ = false;
    }
}

RectF UiFocus::ring() const {
    UiButton* b = shown_ ? focused() : nullptr;
    return b ? b->object().get<UiRect>()->screenRect() : RectF{};
}

void UiFocus::onGui() {
    const RectF r = ring();
    if (r.w <= 0) return;
    const float k = UiSystem::of(*engine_).unitsToPixels();
    const float inner = std::max(2.f, 3 * k), outer = std::max(1.f, 2 * k);
    // Gold on a dark edge reads on the light panels and the dark backgrounds alike.
    Gui::drawFrame(r, inner, {1.0f, 0.83f, 0.28f, 1}, 900);
    Gui::drawFrame({r.x - inner, r.y - inner, r.w + 2 * inner, r.h + 2 * inner}, outer, {0.17f, 0.07f, 0.22f, 1}, 900);
}

}  // namespace engine
