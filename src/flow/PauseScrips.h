#pragma once
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"

class touchSceen;

// The pause panel: resume, restart, main menu and more games. It switches the touch controller
// off when it first opens and on again whenever it is hidden.
class PauseScrips : public engine::Cloneable<PauseScrips, engine::Behaviour> {
public:
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<touchSceen> camComponent;

    void onStart() override;
    void onDisable() override;

    void resumeGameButton();
    void restartGameButton();
    void mainMenuButton();
    void moreGamesButton();
    void PlayAudioClip();
    engine::Routine PlayAudioClipAndResume();
    engine::Routine PlayAudioClipAndLoadLevel(std::string levelName);

    void references(engine::RefVisitor& v) override { v(buttonClickAudio, camComponent); }

private:
    float click();  // the click's length, 0 when sound is off
};
