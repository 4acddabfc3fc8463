#pragma once
// Receiver of animation events on animated effect objects: their clips call these methods by name.
#include <string>

#include "platform/core/Behaviour.h"

class ChipAnimationEvent : public engine::Cloneable<ChipAnimationEvent, engine::Behaviour> {
public:
    void PlayAnimation(const std::string& name);  // cross-fades to the clip over 0.2 s
    void DestroySelf();
    void SoundShot(const std::string& sound_name);

    void bindMethods() override;
};
