/*
 * Answers a press on a level button. An open level is written to the globals and its scene loaded
 * after the click; a locked one shakes, or dims under reduced motion, with a sound. The shake is a
 * routine spread over frames that remembers the starting values and puts them back at its end.
 */
#include "shell/MapInf.h"

#include <cmath>

#include "levels/Data.h"
#include "platform/core/SceneObject.h"
#include "board/GlobalValues.h"
#include "session/ClickThenLoad.h"
#include "session/TraverseScreenScript.h"
#include "platform/core/Time.h"
#include "platform/core/routines.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiRect.h"
#include "session/ReducedMotion.h"

void MapInf::bindMethods() { bindMethod("selectLevel", [this] { selectLevel(); }); }

// Side to side, dying away, back to where it stood; with reduced motion it dims and comes back in place,
// over the same time.
engine::Routine MapInf::shakeButton() {
    constexpr float kLength = 0.36f, kSwings = 4;
    engine::SceneObject& button = object();
    // A number placed on its own (over a map sprite) shakes along in its own units.
    engine::ObjectRef label = textShakeAmplitude != 0 && levelText ? levelText->object().ref() : engine::ObjectRef();
    if (ReducedMotion::on(button.engine())) {
        shaking_ = true;
        // The UI rectangle's opacity is used where there is one, else the alpha of the map
        // sprite's colour.
        auto* rect = button.get<engine::UiRect>();
        auto* sprite = rect ? nullptr : button.get<engine::SpriteDisplay>();
        auto* labelRect = label ? label->get<engine::UiRect>() : nullptr;
        const float home = rect ? rect->alpha : sprite ? sprite->color.a : 1;
        const float labelHome = labelRect ? labelRect->alpha : 1;
        for (float t = 0; t < kLength; t += engine::Time::deltaTime()) {
            // Half a sine wave: full opacity at the start, half at 0.18 seconds, then back to
            // full.
            const float dip = 1 - 0.5f * std::sin(t / kLength * 3.14159265f);
            if (rect) rect->alpha = home * dip;
            if (sprite) sprite->color.a = home * dip;
            if (labelRect) labelRect->alpha = labelHome * dip;
            co_await engine::next_frame();
        }
        if (rect) rect->alpha = home;
        if (sprite) sprite->color.a = home;
        if (labelRect) labelRect->alpha = labelHome;
        shaking_ = false;
        co_return;
    }
    const float homeX = button.localPosition.x;
    const float labelX = label ? label->localPosition.x : 0;
    shaking_ = true;
    for (float t = 0; t < kLength; t += engine::Time::deltaTime()) {
        // The first factor shrinks the four swings to nothing. At 0.0225 seconds the sine peaks at
        // 1 and the factor is 0.9375, so an amplitude of 7 moves the button about 6.6 units.
        const float swing = (1 - t / kLength) * std::sin(t / kLength * kSwings * 6.2831853f);
        button.localPosition.x = homeX + shakeAmplitude * swing;
        if (label) label->localPosition.x = labelX + textShakeAmplitude * swing;
        co_await engine::next_frame();
    }
    // The loop ends on the first frame past the length, so the last position drawn is usually a
    // little off; this restores the exact one.
    button.localPosition.x = homeX;
    if (label) label->localPosition.x = labelX;
    shaking_ = false;
}

void MapInf::refuse() {
    // A second shake started midway would take the displaced position as home and leave the button
    // there. The sound is not held back by this.
    if (!shaking_) startRoutine(shakeButton());
    if (TraverseScreenScript::isMusic)
        if (auto* a = lockedAudio.get()) a->playOneShot();
}

void MapInf::selectLevel() {
    if (Locked) {
        refuse();
        return;
    }
    // Set before the routine starts, so the choice is in place when the scene loads.
    GlobalValues::level = Level;
    GlobalValues::Maps = Data::maps;
    startRoutine(PlayAudioClipAndLoadLevel(buttonClickAudio.get(), "Play"));
}
