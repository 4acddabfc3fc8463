#include "shell/selectMapMove.h"

#include <cmath>

#include "levels/Data.h"
#include "shell/MapInf.h"
#include "platform/physics/Collider.h"
#include "platform/core/Engine.h"
#include "platform/render/MainCamera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/device/input.h"
#include "board/GlobalValues.h"
#include "session/ClickThenLoad.h"
#include "session/TraverseScreenScript.h"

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
    if (in.pointerDown()) {
        isHold = true;
        pressedAt_ = pos;
    }
    if (in.pointerUp()) {
        isHold = false;
        select = false;
        if (!swiped(pos))
            if (engine::SceneObject* hit = checkTouch(pos); hit && hit->name() == nameobj) addaction(*hit);
    }
    if (!isHold) {
        unSelect();
    } else {
        engine::SceneObject* hit = checkTouch(pos);
        if (!select) {
            if (hit) nameobj = hit->name();
            select = true;
        }
        if (hit) holdeffect(hit->name());
    }
    if (in.backPressed()) startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "welcome"));
}

bool selectMapMove::swiped(engine::Vec2 releasedAt) {
    engine::MainCamera* cam = engine::MainCamera::current(object().engine());
    if (!cam) return false;
    const engine::Vec2 d = cam->screenToWorld(releasedAt) - cam->screenToWorld(pressedAt_);
    if (std::abs(d.x) < kSwipeDistance || std::abs(d.x) < 2 * std::abs(d.y)) return false;
    PlayAudioClip();
    group = d.x < 0 ? (group + 1 > 5 ? 0 : group + 1) : (group - 1 < 0 ? 5 : group - 1);
    setStick(group);
    EnableGroup(group);
    return true;
}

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
    }
    if (name == "ButtonReview") {
        PlayAudioClip();
        group = group - 1 < 0 ? 5 : group - 1;
        setStick(group);
        EnableGroup(group);
    }
    if (name == "back") startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "welcome"));
}

void selectMapMove::holdeffect(const std::string& name) {
    if (name == "back")
        if (engine::SceneObject* look = BackButton[1].get()) look->setActive(true);
}

void selectMapMove::unSelect() {
    if (engine::SceneObject* look = BackButton[1].get()) look->setActive(false);
}

void selectMapMove::EnableGroup(int32_t g) {
    for (auto& page : Group)
        if (engine::SceneObject* p = page.get()) p->setActive(false);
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
