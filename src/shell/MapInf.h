#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/ui/UiText.h"
#include "levels/LevelButton.h"

// The behaviour on one level button, in the level list and on the level map.
class MapInf : public engine::Cloneable<MapInf, engine::Behaviour>, public LevelButton {
public:
    int32_t Level = 0;
    bool Locked = false;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<engine::UiText> levelText;

    // Shakes the button when a locked level is pressed, in the units of its placement (reference
    // units in the level list, world units on the map).
    float shakeAmplitude = 7;
    float textShakeAmplitude = 0;
    engine::Ref<engine::AudioSource> lockedAudio;

    // The press handler: an open button plays its level; a locked one refuses.
    void selectLevel();
    // A locked level pressed: the button shakes and the locked sound plays (when sound is on).
    void refuse();
    void bindMethods() override;
    void setLevel(int level, bool locked) override {
        Level = level;
        Locked = locked;
    }
    void showNumber(int level) override {
        if (levelText) levelText->text = std::to_string(level);
    }
    void references(engine::RefVisitor& v) override { v(buttonClickAudio, lockedAudio, levelText); }

private:
    engine::Routine shakeButton();
    bool shaking_ = false;
};
