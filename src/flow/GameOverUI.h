#pragma once
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

class touchSceen;
class GameManager;

// The game-over panel: score and target, and restart, menu and share buttons. A lost level saves
// and unlocks nothing.
class GameOverUI : public engine::Cloneable<GameOverUI, engine::Behaviour> {
public:
    engine::Ref<touchSceen> camComponent;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<engine::UiText> scoreText;
    engine::Ref<engine::UiText> targetText;
    engine::Ref<GameManager> gm;

    static constexpr const char* kShareSubject = "Get rid of anger & stress";
    static std::string shareText();

    void onStart() override;
    // The score and target lines are written as soon as the panel is shown, so the frame it first
    // appears in is complete; the start step writes them again with the rest of its steps.
    void onEnable() override { showLines(); }
    void onDisable() override;

    void restartGameButton();
    void mainMenuButton();
    void shareGameButton();
    void PlayAudioClip();
    engine::Routine PlayAudioClipAndLoadLevel(std::string levelName);

    void references(engine::RefVisitor& v) override;

private:
    void showLines();
};
