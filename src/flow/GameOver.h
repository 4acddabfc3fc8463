#pragma once
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Color.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ProcessState.h"

class GameManager;

// The level's clock and its end: the time bar, the target and extra-time notices, the rewarded
// video offer when the time runs out, then the win or game-over panel, the advert, the panel's
// buttons and, after some wins, the rating prompt. One per play scene.
class GameOver : public engine::Cloneable<GameOver, engine::Behaviour> {
public:
    engine::ObjectRef windowRateMeScreen;
    engine::ObjectRef likeGame;
    engine::ObjectRef rateGame;
    engine::Ref<engine::UiText> rateGameText;
    engine::Ref<engine::UiText> timerLabelText;
    engine::Ref<engine::UiSlider> timeBarSlider;
    engine::Ref<engine::UiImage> timeSliderBar;
    engine::ObjectRef GameOverUI;
    engine::ObjectRef WinUI;
    bool gameover = false;
    bool ms = false;
    engine::ObjectRef sound;
    float delaytime = 1;
    engine::Ref<GameManager> gm;
    engine::Ref<engine::AudioSource> buttonAudioSource;
    engine::Ref<engine::AudioSource> inGameAudio;
    engine::Ref<engine::AudioSource> timeAudio;
    bool isTargetAchievedAudioAudioPlayed = false;
    bool isCounterActive = false;
    engine::ObjectRef blurImage;
    engine::ObjectRef targetAchievedTextBackground;
    engine::Ref<engine::UiText> targetAchievedTextTopBar;
    engine::ObjectRef extraTimeTextBackground;
    static inline int32_t videoTimeMultiplier = 0;
    engine::ObjectRef watchVideoButtonObject;
    engine::ObjectRef watchVideoButton;
    engine::Ref<engine::UiText> videoErrorText;
    engine::Ref<engine::UiText> videoTimerText;
    std::vector<engine::ObjectRef> buttonsUI;
    static inline GameOver* instane = nullptr;
    engine::ObjectRef interactionUI;
    bool gameOver = false;
    engine::Ref<engine::UiImage> adSliderImage;
    bool isAdTimerStarted = false;
    float adTimer = 0;
    bool isCountdownActive = true;
    bool isGameWon = false;
    engine::Color green{0.37f, 0.78f, 0.36f, 1};
    engine::Color red{0.91f, 0.26f, 0.29f, 1};
    engine::ObjectRef tutorialScreen;
    // Where the pause panel lives, so the notices leave a pause they did not make alone.
    engine::ObjectRef pausePanel;
    // The offer's "No thanks", shown while the offer's clock runs.
    engine::ObjectRef noThanksButtonObject;

    GameOver() = default;
    GameOver(const GameOver& o);
    ~GameOver() override;

    void onCreate() override;
    void onStart() override;
    // Asks for the next frame while the level clock or the extra-time offer counts down.
    void onFrame() override;

    void showVideoButton();
    void addWatchSuccessfull();
    void addWatchFailed();
    void rewardedVideoFailedToLoad();
    void skipWatchingAd();
    // The player declines the video offer: it ends at once, exactly as when its clock runs out.
    void noThanksButton();
    void timeScale7();
    void timeScale1();

    void gameOverFunction();
    void enableUIButtons();
    void disableUIButtons();
    void likeGameYes();
    void likeGameNo();
    void rateGameFun();
    void playAudio();

    engine::Routine disableAnimation();
    engine::Routine timerCountDown();
    engine::Routine blurImageEnableDisable(float timeOut);
    engine::Routine blurImageEnableDisableExtraTime(float timeOut, float extraTime);
    engine::Routine gameOverOnAddFailedToLoad();
    engine::Routine showAdvertInterStitial(float waitTime);

    // Shows or hides the layer over the play screen. Under the video offer and the tutorial it takes
    // every press; under a passing notice, while the clock runs, it lets them through to the board.
    void showInteractionLayer(bool on, bool catchesPresses = true);

    // Stars for a win: 1 below target + 50, 2 below target + 100, else 3.
    static int starsFor(int score, int target);
    // The video offer is on screen and still waiting for its result.
    bool videoOfferOpen() const;

    void references(engine::RefVisitor& v) override;

private:
    void countdownStep();
    void startPrizeNotice();  // the start-of-level notice of a pending prize; the clock starts after it
    bool prizeNoticeWaits_ = false;
    void endOfferClock();  // noThanks and the lapse of the offer's clock end it the same way
    // Some tile of the board is flagged to clear but has not added its score yet.
    static bool clearingUnderway();
    void showNotice(const std::string& text);
    void playSound(engine::Ref<engine::AudioSource>& src);
    void endPauseUnlessHeld();
    engine::Routine buttonRoutine(float delay);

    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(GameOver::videoTimeMultiplier),
        PLUMTANGLE_KEPT(GameOver::instane)};
};
