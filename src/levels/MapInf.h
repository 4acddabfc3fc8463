#pragma once
#include <cstdint>

#include "platform/AudioSource.h"
#include "platform/Behaviour.h"
#include "platform/UiText.h"

// The behaviour on one level button, in the level list and on the level map.
class MapInf : public engine::Cloneable<MapInf, engine::Behaviour> {
public:
    int32_t Level = 0;
    bool Locked = false;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<engine::UiText> levelText;

    // The press handler: a locked button does nothing; an open one plays its level.
    void selectLevel();
    void onCreate() override;
    void remap(const engine::RefRemap& m) override {
        m.apply(buttonClickAudio);
        m.apply(levelText);
    }
};
