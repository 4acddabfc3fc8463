/*
 * Turns pointer input into taps, swipes and page turns, one step per frame in onFrame. A press
 * records where it began and the name of the object under it; the release is tried first as a
 * swipe and, failing that, as a tap passed to addaction when the same name is hit. Swipes and page
 * buttons change pages alike: group moves on, then setStick, EnableGroup and slidePage run.
 * slidePage has to come after EnableGroup, which puts the pages back at 0 and ends a running
 * slide. A slide lives in slideFrom_ and slideT_, where 1 means settled.
 */
#include "shell/selectMapMove.h"

#include <algorithm>
#include <cmath>

#include "levels/Data.h"
#include "shell/MapInf.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/device/Input.h"
#include "board/GlobalValues.h"
#include "session/ClickThenLoad.h"
#include "session/TraverseScreenScript.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

void selectMapMove::references(engine::RefVisitor& v) {
    v(BackButton, suo, stick, Group, buttonClickAudio);
}

void selectMapMove::onStart() {
    EnableGroup(group);
    buttonClickAudio = object().get<engine::AudioSource>();
}

void selectMapMove::onFrame() {
    engine::Input& in = object().engine().input();
    const engine::Vec2 pos = in.pointerPosition();
    if (slideT_ < 1) {
        slideT_ = std::min(1.f, slideT_ + object().engine().clock().unscaledDeltaTime / kSlideSeconds);
        // A cubic ease-out, fast at first and slow at the end. At slideT_ 0.5 eased is 1 - 0.125 =
        // 0.875, so a page that began at 9 already stands at 1.125.
        const float eased = 1 - (1 - slideT_) * (1 - slideT_) * (1 - slideT_);
        placePage(slideFrom_ * (1 - eased));
        if (slideT_ < 1) wakeNextFrame();  // presses, holds and releases are input; a sliding page is not
    }
    if (in.pointerDown()) {
        isHold = true;
        pressedAt_ = pos;
    }
    if (isHold && !in.pointerDown())
        if (engine::MainCamera* cam = engine::MainCamera::current(object().engine())) {
            // The page goes with a mostly sideways drag, so the player sees it turning.
            const engine::Vec2 d = cam->screenToWorld(pos) - cam->screenToWorld(pressedAt_);
            if (std::abs(d.x) > std::abs(d.y)) {
                // Ends a slide in progress, which would otherwise pull the page away from the
                // pointer on the next frame.
                slideT_ = 1;
                placePage(d.x);
            }
        }
    // The drag step above still ran for this frame, so after a sideways drag the page stands where
    // the pointer let go.
    if (in.pointerUp()) {
        isHold = false;
        select = false;
        if (!swiped(pos)) {
            if (const float off = pageOffset(); off != 0) slidePage(off);  // back into place
            if (engine::SceneObject* hit = checkTouch(pos); hit && hit->name() == nameobj) addaction(*hit);
        }
    }
    if (!isHold) {
        unSelect();
    } else {
        engine::SceneObject* hit = checkTouch(pos);
        // Only the first frame of a hold notes a name, so the release is compared with the press
        // and not with what the pointer passed over since.
        if (!select) {
            if (hit) nameobj = hit->name();
            select = true;
        }
        if (hit) holdeffect(hit->name());
    }
    if (in.backPressed()) startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "welcome"));
}

// A swipe needs at least 1.5 world units sideways and at least twice the vertical travel: (-2,
// 0.5) turns the page, (2, 1.5) does not, since 2 is less than 3.
bool selectMapMove::swiped(engine::Vec2 releasedAt) {
    engine::MainCamera* cam = engine::MainCamera::current(object().engine());
    if (!cam) return false;
    const engine::Vec2 d = cam->screenToWorld(releasedAt) - cam->screenToWorld(pressedAt_);
    if (std::abs(d.x) < kSwipeDistance || std::abs(d.x) < 2 * std::abs(d.y)) return false;
    PlayAudioClip();
    // Pages run from 0 to 5 and wrap round: a drag to the left on page 5 shows page 0. If it ended
    // at -2, the new page starts at -2 + 9 = 7.
    group = d.x < 0 ? (group + 1 > 5 ? 0 : group + 1) : (group - 1 < 0 ? 5 : group - 1);
    setStick(group);
    EnableGroup(group);
    // The new page comes in behind the dragged one, from where the drag left it.
    slidePage(d.x + (d.x < 0 ? kPageWidth : -kPageWidth));
    return true;
}

float selectMapMove::pageOffset() const {
    if (group < 0 || group >= int32_t(Group.size())) return 0;
    const engine::SceneObject* p = Group[size_t(group)].get();
    return p ? p->localPosition.x : 0;
}

// Moves the page that group names now, so group has to be changed before a new page is placed.
void selectMapMove::placePage(float x) {
    if (group < 0 || group >= int32_t(Group.size())) return;
    engine::SceneObject* p = Group[size_t(group)].get();
    if (!p) return;
    p->localPosition.x = x;
    // The buttons' numbers are UI laid out on their own: they go the same way in reference units.
    engine::Engine& e = object().engine();
    engine::MainCamera* cam = engine::MainCamera::current(e);
    const float k = engine::UiSystem::of(e).unitsToPixels();
    if (!cam || k <= 0) return;
    // Reference units per world unit. With 80 pixels to a world unit and k at 2 this is 40, so a
    // page at x 3 puts its labels at 120.
    const float perWorld = (cam->worldToScreen({1, 0}).x - cam->worldToScreen({0, 0}).x) / k;
    for (const engine::ObjectRef& b : p->children())
        if (const engine::SceneObject* button = b.get())
            for (const engine::ObjectRef& c : button->children())
                if (engine::SceneObject* label = c.get(); label && label->get<engine::UiRect>())
                    label->localPosition.x = x * perWorld;
}

void selectMapMove::slidePage(float fromX) {
    slideFrom_ = fromX;
    slideT_ = 0;
    // Placed at once, so that a page just shown is not drawn at 0 before its first sliding frame.
    placePage(fromX);
    wakeNextFrame();
}

// Colliders are looked up in world coordinates. Null means nothing was hit, or there is no camera
// or physics world to ask.
engine::SceneObject* selectMapMove::checkTouch(engine::Vec2 screenPosition) const {
    engine::Engine& e = object().engine();
    engine::MainCamera* cam = engine::MainCamera::current(e);
    engine::PhysicsWorld* world = engine::PhysicsWorld::of(e);
    if (!cam || !world) return nullptr;
    engine::Collider* c = world->pointQuery(cam->screenToWorld(screenPosition));
    return c ? &c->object() : nullptr;
}

void selectMapMove::addaction(engine::SceneObject& obj) {
    const std::string& name = obj.name();
    // A level button is known by "xing" anywhere in its name, and its MapInf decides: unlocked
    // starts the level, locked calls refuse() and stays on the map.
    if (name.find("xing") != std::string::npos) {
        if (auto* info = obj.get<MapInf>(); info && !info->Locked) {
            startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "play"));
            GlobalValues::level = info->Level;
            GlobalValues::Maps = Data::maps;
        } else if (info) {
            info->refuse();
        }
    }
    if (name == "ButtonNext") {
        PlayAudioClip();
        group = group + 1 > 5 ? 0 : group + 1;
        setStick(group);
        EnableGroup(group);
        slidePage(kPageWidth);
    }
    if (name == "ButtonReview") {
        PlayAudioClip();
        group = group - 1 < 0 ? 5 : group - 1;
        setStick(group);
        EnableGroup(group);
        slidePage(-kPageWidth);
    }
    if (name == "back") startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "welcome"));
}

// Only switches the pressed look on; unSelect switches it off once nothing is held.
void selectMapMove::holdeffect(const std::string& name) {
    if (name == "back")
        if (engine::SceneObject* look = BackButton[1].get()) look->setActive(true);
}

void selectMapMove::unSelect() {
    if (engine::SceneObject* look = BackButton[1].get()) look->setActive(false);
}

// Labels are reset along with their page because placePage moves them separately. An index out of
// range leaves all pages hidden.
void selectMapMove::EnableGroup(int32_t g) {
    slideT_ = 1;
    for (auto& page : Group)
        if (engine::SceneObject* p = page.get()) {
            p->setActive(false);
            p->localPosition.x = 0;
            for (const engine::ObjectRef& b : p->children())
                if (const engine::SceneObject* button = b.get())
                    for (const engine::ObjectRef& c : button->children())
                        if (engine::SceneObject* label = c.get(); label && label->get<engine::UiRect>())
                            label->localPosition.x = 0;
        }
    if (g >= 0 && g < int32_t(Group.size()))
        if (engine::SceneObject* p = Group[g].get()) p->setActive(true);
}

void selectMapMove::setStick(int32_t g) {
    for (auto& s : stick)
        if (s) s->image = stickrsprite[0];
    if (g >= 0 && g < int32_t(stick.size()) && stick[g]) stick[g]->image = stickrsprite[1];
}

void selectMapMove::PlayAudioClip() {
    if (TraverseScreenScript::isMusic && buttonClickAudio) buttonClickAudio->play();
}
