#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

class touchSceen;
class GameManager;

// The win panel: score and target, the best score raised, the earned stars lit one by one, the
// progress saved (which unlocks the next level), and restart, next level, menu and share buttons.
class WinUI : public engine::Cloneable<WinUI, engine::Behaviour> {
public:
    engine::ObjectRef sound;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<engine::UiText> scoreText;
    engine::Ref<engine::UiText> targetText;
    std::vector<engine::ObjectRef> stars;
    std::vector<engine::ObjectRef> emptyStars;
    engine::Ref<touchSceen> camComponent;
    int32_t i = 0;
    engine::Ref<GameManager> gm;
    engine::Ref<engine::AudioSource> inGameAudio;

    static constexpr const char* kShareSubject = "Get rid of anger & stress";
    static std::string shareText();

    void onStart() override;
    // The score and target lines are written as soon as the panel is shown, so the frame it first
    // appears in is complete; the start step writes them again with the rest of its steps.
    void onEnable() override { showLines(); }
    void onDisable() override;

    void showStars(int32_t star);
    void Save(int32_t lv);
    void restartGameButton();
    void nextLevelGameButton();
    void mainMenuButton();
    void shareGameButton();
    void PlayAudioClip();
    engine::Routine PlayAudioClipAndLoadLevel(std::string levelName);

    void references(engine::RefVisitor& v) override;

private:
    void showLines();
    engine::Routine starRoutine();
};
