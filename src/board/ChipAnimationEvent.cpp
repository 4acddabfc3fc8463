/*
 * Binds method names to handlers, so that an animation clip can cross-fade to another clip or
 * destroy the object it plays on. The text argument is looked up when a handler runs, not when it
 * is bound, because it belongs to the event firing at that moment.
 */
#include "board/ChipAnimationEvent.h"

#include "platform/animation/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

void ChipAnimationEvent::bindMethods() {
    // Events carry their text argument on the firing event.
    auto parameter = [this] {
        auto* player = object().get<engine::ClipPlayer>();
        const engine::AnimationEvent* ev = player ? player->firingEvent() : nullptr;
        // Without a ClipPlayer or a firing event the handler gets an empty string.
        return ev ? ev->stringParameter : std::string();
    };
    bindMethod("PlayAnimation", [this, parameter] { PlayAnimation(parameter()); });
    bindMethod("DestroySelf", [this] { DestroySelf(); });
    bindMethod("SoundShot", [this, parameter] { SoundShot(parameter()); });
}

void ChipAnimationEvent::PlayAnimation(const std::string& name) {
    if (auto* player = object().get<engine::ClipPlayer>()) player->crossFade(name, 0.2f);
}

void ChipAnimationEvent::DestroySelf() { object().engine().destroy(&object()); }

void ChipAnimationEvent::SoundShot(const std::string&) {}
