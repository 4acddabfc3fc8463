#pragma once
#include <array>

#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ProcessState.h"

class GameManager;

// The front screen: a short loading bar, then the main menu with its level list, spin wheel, quit
// window, sound switch, rate, share and more-games buttons. Creates the ads manager once per run.
class WelcomeUI : public engine::Cloneable<WelcomeUI, engine::Behaviour> {
public:
    engine::ObjectRef GUIAdvertManager;  // template of the ads manager
    engine::ObjectRef windowPreClose;
    engine::ObjectRef levelSelectionScreen;
    engine::ObjectRef mainMenuScreen;
    engine::ObjectRef loadingScreen;
    engine::ObjectRef tutorialScreen;
    engine::ObjectRef spinWheelScreen;
    static inline WelcomeUI* instance = nullptr;
    engine::ObjectRef quitButtonUI;
    engine::Ref<engine::UiImage> loadingBarSlider;
    engine::Ref<engine::UiText> loadingPercentageText;
    std::array<engine::ObjectRef, 2> soundButton;  // 0 shown while sound is on, 1 while it is off

    void bindMethods() override;
    void onCreate() override;
    void onStart() override;
    // The loading bar fills frame by frame; otherwise only the back key moves anything here.
    void onFrame() override;
    void onDestroy() override;

    void playGameButton();
    void levelSelectionButton();
    void levelSelectionBackButton();
    void themeSelectionBackButton();
    void giftMenuFun();
    void giftMenuBackFun();
    void moreGamesButton();
    void buttonRate();
    void shareGameButton();
    void SoundOnButton();
    void SoundOffButton();
    void quitGameButton();
    void buttonNo();
    void buttonYes();
    // The menu's tutorial button (scene-bound): shows the tutorial panel.
    void tutorialButton();

    void PlayAudioClip();
    void enableUIButtons();
    void disableUIButtons();

    // The percentage under the bar for a fill of 0..1: "0%" before any progress, then two digits at least.
    static std::string percentText(float fill);

    void references(engine::RefVisitor& v) override;

private:
    void backKey();
    void closeQuitWindow();
    void showMenuAfterLoading();
    engine::Routine revealQuitButtons();
    engine::Routine quitAfterClick();

    bool winPreCloseActive = false;
    engine::Ref<engine::AudioSource> buttonClickAudio;
    engine::Ref<GameManager> gm;
    bool startLoadingCheck = false;
    bool stopLoadingCheck = false;

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(WelcomeUI::instance)};
};
