/*
 * Carries a level from its opening notice to the verdict. onStart resets the shared state and lets
 * the clock run, at once or after a prize notice. onFrame then calls countdownStep while cdstart
 * is set, isPause is clear and isCountdownActive holds. When the clock drops below zero, a pending
 * prize buys more time, else a video may be offered, else gameOverFunction decides. The advert's
 * answer comes back through the static instane pointer and either adds time or ends the level.
 * Delayed steps are routines that wait and then change the same flags.
 */
#include "flow/GameOver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Fruit.h"
#include "levels/PlayReport.h"
#include "levels/PlayerInfo.h"
#include "levels/PlayerStats.h"
#include "platform/device/Device.h"
#include "platform/core/Time.h"
#include "platform/animation/animation.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "services/GameManager.h"
#include "session/ProductInfo.h"
#include "session/TraverseScreenScript.h"

using engine::Log;

namespace {

void setShown(const engine::ObjectRef& r, bool on) {
    if (engine::SceneObject* o = r.get()) o->setActive(on);
}

// Asks for the state in the hierarchy, so an object that is on under a hidden parent counts as not
// shown.
bool shown(const engine::ObjectRef& r) {
    engine::SceneObject* o = r.get();
    return o && o->activeInHierarchy();
}

// The first text on the object or below it, hidden ones included.
void setChildText(const engine::ObjectRef& r, const std::string& text) {
    if (engine::SceneObject* o = r.get())
        if (auto* t = o->getInChildren<engine::UiText>(true)) t->text = text;
}

// Switched off first, so that an object already on screen goes through its activation again.
void restartAppearance(const engine::ObjectRef& r) {
    setShown(r, false);
    setShown(r, true);
}

}  // namespace

GameOver::GameOver(const GameOver& o) = default;

GameOver::~GameOver() {
    // Cleared only if it still points here: a newer GameOver may have taken the pointer in its
    // onStart, and the advert callbacks must keep reaching that one.
    if (instane == this) instane = nullptr;
}

void GameOver::references(engine::RefVisitor& v) {
    v(windowRateMeScreen, likeGame, rateGame, GameOverUI, WinUI, sound, blurImage, targetAchievedTextBackground,
          extraTimeTextBackground, watchVideoButtonObject, watchVideoButton, interactionUI, tutorialScreen, pausePanel,
          noThanksButtonObject, buttonsUI, rateGameText, timerLabelText, targetAchievedTextTopBar, videoErrorText,
          videoTimerText, timeBarSlider, timeSliderBar, adSliderImage, buttonAudioSource, inGameAudio, timeAudio, gm);
}

void GameOver::onCreate() {
    if (timerLabelText) timerLabelText->text = "Level Time";
    if (rateGameText) rateGameText->text = ProductInfo::rateGameText;
}

void GameOver::onStart() {
    instane = this;
    // The adverts' answers reach whichever level flow is current when they come.
    GameManager::rewardedVideoListener = {
        [] { if (instane) instane->addWatchSuccessfull(); },
        [] { if (instane) instane->addWatchFailed(); },
        [] { if (instane) instane->rewardedVideoFailedToLoad(); },
    };
    engine::Prefs& prefs = engine::Prefs::current();
    // A missing key reads as 1, so the first start shows the tutorial. The 0 is written at once,
    // not when the tutorial is closed.
    if (prefs.getInt(PlayerInfo::TUTORIAL_KEY, 1) == 1) {
        setShown(tutorialScreen, true);
        prefs.setInt(PlayerInfo::TUTORIAL_KEY, 0);
    } else {
        showInteractionLayer(true);
    }
    gm = GameManager::of(object().engine());
    // Static, so it outlives the scene: without this reset, videos watched in an earlier level
    // would use up this level's offers.
    videoTimeMultiplier = 0;
    setShown(GameOverUI, false);
    gameover = false;

    if (timeBarSlider) {
        // The maximum is set first because the starting value is read back from it.
        timeBarSlider->maxValue = GlobalValues::LimitTime;
        timeBarSlider->setValue(timeBarSlider->maxValue);
    }
    if (timeSliderBar) timeSliderBar->color = green;

    // With no prize pending the board opens and the clock may run at once. With one, cdstart is
    // left to disableAnimation, which sets it after the notice.
    if (PlayerInfo::isRewardAvailable != 1) {
        setShown(interactionUI, false);
        GlobalValues::cdstart = true;
        wakeNextFrame();
        return;
    }
    Log::line("Available");
    // Under the tutorial of the very first level the notice would pass unseen: it waits for it.
    if (shown(tutorialScreen)) prizeNoticeWaits_ = true;
    else startPrizeNotice();
}

// Only announces the prize. The seconds are added by countdownStep when the clock runs out, and
// rewardValue stays untouched until then.
void GameOver::startPrizeNotice() {
    showInteractionLayer(true);
    setShown(blurImage, true);
    setChildText(extraTimeTextBackground, "You will be awarded extra time of +" + std::to_string(PlayerInfo::rewardValue) +
                                              " seconds at the end.");
    setShown(extraTimeTextBackground, true);
    playSound(inGameAudio);
    startRoutine(disableAnimation());
}

void GameOver::onFrame() {
    if (prizeNoticeWaits_ && !shown(tutorialScreen)) {
        // Cleared before the notice starts, so later frames don't start it again.
        prizeNoticeWaits_ = false;
        startPrizeNotice();
    }
    // Runs before the offer's clock below, so an offer opened by this step already loses this
    // frame's time from its ten seconds.
    if (!gameover && !GlobalValues::isPause && GlobalValues::cdstart && isCountdownActive) countdownStep();

    if (isAdTimerStarted) {
        wakeNextFrame();  // the offer's clock counts every frame
        // endOfferClock switches the picture off, so a later offer has to switch it on again.
        if (adSliderImage && !adSliderImage->enabled()) adSliderImage->setEnabled(true);
        adTimer -= engine::Time::deltaTime();
        if (adTimer <= 0) endOfferClock();
        // Maps the offer's 10 seconds to a fill of 0 to 1: 4 seconds left give 0.4. endOfferClock
        // has put a lapsed timer back to 0, so the fill doesn't go negative.
        if (adSliderImage) adSliderImage->setFillAmount(adTimer * 0.1f);
    }
    // Declining makes sense only while the offer waits for an answer.
    if (engine::SceneObject* n = noThanksButtonObject.get(); n && n->activeSelf() != isAdTimerStarted)
        n->setActive(isAdTimerStarted);
}

void GameOver::endOfferClock() {
    // Stopped before the verdict, so onFrame hides the decline button and a second press on it
    // does nothing.
    isAdTimerStarted = false;
    skipWatchingAd();
    if (adSliderImage) adSliderImage->setEnabled(false);
    adTimer = 0;
}

void GameOver::noThanksButton() {
    if (!isAdTimerStarted) return;  // answered already, or the clock has run out this frame
    playAudio();
    endOfferClock();
    if (adSliderImage) adSliderImage->setFillAmount(0);
}

bool GameOver::clearingUnderway() {
    // Entries that yield no Fruit are passed over. One flagged tile that has not cleared is enough
    // to hold the verdict.
    for (const auto& e : GlobalValues::FruitMap)
        if (Fruit* f = Fruit::of(e); f && f->isDestroy && !f->cleared()) return true;
    return false;
}

void GameOver::countdownStep() {
    wakeNextFrame();  // the level clock counts every frame
    // Time is up, but tiles of a chain released in time have not paid their score yet (a power
    // flags more tiles as it clears): the verdict waits for them, with the clock held at its end.
    if (GlobalValues::Countdown < 0 && clearingUnderway()) return;
    // The bar gets the value from before this frame's subtraction.
    if (timeBarSlider) timeBarSlider->setValue(GlobalValues::Countdown);
    GlobalValues::Countdown -= engine::Time::deltaTime();
    const float left = GlobalValues::Countdown;

    // Red strictly between 0 and 10 seconds; at 10 or more, and at zero or below, the bar is
    // green.
    if (left > 0 && left < 10) {
        if (timeSliderBar) timeSliderBar->color = red;
        // The flag stays set until timerCountDown has waited out the clip, so the sound repeats
        // end to end instead of starting anew each frame.
        if (!isCounterActive) {
            isCounterActive = true;
            startRoutine(timerCountDown());
        }
    } else if (timeSliderBar) {
        timeSliderBar->color = green;
    }

    // Announced once, when the score first reaches the target. The clock runs on, and the notice's
    // layer lets presses through to the board.
    if (GlobalValues::Score >= GlobalValues::TargetScore && !isTargetAchievedAudioAudioPlayed) {
        if (targetAchievedTextTopBar) targetAchievedTextTopBar->text = "CONGRATULATIONS";
        isTargetAchievedAudioAudioPlayed = true;
        showNotice("Level Target Achieved.");
        startRoutine(blurImageEnableDisable(2));
        playSound(inGameAudio);
    }

    // Past this point the time is up and no flagged tile still owes its score.
    if (GlobalValues::Countdown >= 0 || clearingUnderway()) return;
    // A chain still held at 0:00 was made in time: it is let go and scored before the offer or the
    // verdict looks at the score (the clock waits at its end while it clears).
    if (PlayerInfo::isRewardAvailable != 1)
        if (touchSceen* touch = object().engine().findBehaviour<touchSceen>(); touch && touch->releaseHeldChain()) {
            // The released chain now has tiles clearing, so the decision is left to a later frame.
            // If nothing is clearing after the release, the verdict goes ahead now.
            if (clearingUnderway()) return;
        }
    if (PlayerInfo::isRewardAvailable == 1) {
        const int prize = PlayerInfo::rewardValue;
        // Added to a value just below zero: -0.02 with a prize of 10 leaves 9.98 seconds.
        GlobalValues::Countdown += float(prize);
        if (PlayRecord* p = PlayReport::current()) p->extraSeconds += prize;
        if (timerLabelText) timerLabelText->text = "Extra Time";
        if (targetAchievedTextTopBar) targetAchievedTextTopBar->text = "EXTRA TIME";
        showNotice("+" + std::to_string(prize) + "seconds.");
        startRoutine(blurImageEnableDisable(2));
        playSound(inGameAudio);
        // LimitTime is also the bar's maximum, so the clock is kept within what the bar can show.
        if (GlobalValues::Countdown >= GlobalValues::LimitTime) GlobalValues::Countdown = GlobalValues::LimitTime;
        // Emptied and saved at once, so the prize is spent a single time. When the clock next runs
        // out, the video offer or the verdict is reached instead.
        PlayerInfo::rewardValue = 0;
        PlayerInfo::isRewardAvailable = 0;
        PlayerInfo::SaveValues();
    } else if (videoTimeMultiplier <= 1 && GlobalValues::Score < GlobalValues::TargetScore && gm &&
               gm->isVideoAdvertReady()) {
        // An offer needs a score below target, a video ready and fewer than two videos watched in
        // this level. The clock gets its own stop besides isPause, because the end of a notice can
        // lift the pause; blurImageEnableDisableExtraTime sets it going again.
        isCountdownActive = false;
        GlobalValues::isPause = true;
        showInteractionLayer(true);
        if (videoTimerText)
            videoTimerText->text = videoTimeMultiplier == 0 ? "Watch a video and get +15 sec extra time."
                                                            : "Watch a video and get +20 sec extra time.";
        playSound(inGameAudio);
        // Button on and error text off, the reverse of what addWatchFailed leaves behind.
        setShown(watchVideoButton, true);
        if (videoErrorText) videoErrorText->object().setActive(false);
        setShown(watchVideoButtonObject, true);
        setShown(blurImage, true);
        adTimer = 10;
        isAdTimerStarted = true;
    } else {
        gameOverFunction();
    }
}

void GameOver::showNotice(const std::string& text) {
    setChildText(targetAchievedTextBackground, text);
    restartAppearance(targetAchievedTextBackground);
}

// The isMusic switch silences these effects too, and a missing source is passed over.
void GameOver::playSound(engine::Ref<engine::AudioSource>& src) {
    if (TraverseScreenScript::isMusic && src) src->play();
}

// Both the panel and its button must be showing. addWatchFailed hides the button, so a second
// failure report during its two-second wait finds the offer closed and is ignored.
bool GameOver::videoOfferOpen() const { return !gameover && shown(watchVideoButtonObject) && shown(watchVideoButton); }

void GameOver::showVideoButton() {
    // The offer's clock stops while the video plays, or its lapse would end the level meanwhile.
    // The panel stays on, so a failure is still taken as the answer to this offer.
    isAdTimerStarted = false;
    adTimer = 10;
    if (TraverseScreenScript::isMusic && buttonAudioSource) buttonAudioSource->playOneShot();
    if (gm) gm->watchNonSkipableVideoAd();
}

void GameOver::skipWatchingAd() {
    setShown(watchVideoButtonObject, false);
    setShown(blurImage, false);
    gameOverFunction();
}

void GameOver::addWatchSuccessfull() {
    // Raised before the amount is chosen: the first video makes it 1 and gives 15 seconds, the
    // second makes it 2 and gives 20. The offer's text tests the count before this step, hence its
    // 0 for 15.
    ++videoTimeMultiplier;
    const float extra = videoTimeMultiplier == 1 ? 15.f : 20.f;
    setShown(watchVideoButtonObject, false);
    // The notice's heading band would otherwise be blank, or still read "CONGRATULATIONS".
    if (targetAchievedTextTopBar) targetAchievedTextTopBar->text = "EXTRA TIME";
    showNotice("Extra Time: +" + std::to_string(int(extra)) + "sec");
    // The seconds are added by this routine after its two-second wait, not here.
    startRoutine(blurImageEnableDisableExtraTime(2, extra));
    playSound(inGameAudio);
    if (GlobalValues::Countdown >= GlobalValues::LimitTime) GlobalValues::Countdown = GlobalValues::LimitTime;
}

void GameOver::addWatchFailed() {
    // Rewarded-video reports also come from background loads; only a video the offer waits for
    // may end the level.
    if (!videoOfferOpen()) return;
    setShown(watchVideoButton, false);
    if (videoErrorText) videoErrorText->object().setActive(true);
    // Leaves the error text up for two seconds before the verdict.
    startRoutine(gameOverOnAddFailedToLoad());
}

void GameOver::rewardedVideoFailedToLoad() { addWatchFailed(); }

void GameOver::timeScale7() { engine::Time::setTimeScale(7); }
void GameOver::timeScale1() { engine::Time::setTimeScale(1); }

void GameOver::endPauseUnlessHeld() {
    // The pause panel and the tutorial hold their own pause; a notice ending under them leaves it.
    if (shown(pausePanel) || shown(tutorialScreen)) return;
    GlobalValues::isPause = false;
}

engine::Routine GameOver::disableAnimation() {
    co_await engine::wait_seconds(4);
    if (engine::SceneObject* o = extraTimeTextBackground.get())
        if (auto* clip = o->get<engine::ClipPlayer>()) clip->play();
    startRoutine(blurImageEnableDisable(1.3f));
    setShown(interactionUI, false);
    // Set only after the four-second wait, so the level clock stands still while the prize is
    // announced.
    GlobalValues::cdstart = true;
    wakeNextFrame();
}

engine::Routine GameOver::timerCountDown() {
    float wait = 0;
    if (timeAudio) {
        // The wait lasts as long as the clip even when sound is off; without a source it is zero.
        wait = timeAudio->clipLength();
        if (TraverseScreenScript::isMusic) timeAudio->playOneShot(timeAudio->clip);
    }
    co_await engine::wait_seconds(wait);
    isCounterActive = false;
}

void GameOver::showInteractionLayer(bool on, bool catchesPresses) {
    engine::SceneObject* layer = interactionUI.get();
    if (!layer) return;
    // Set on each call, because hiding the layer through setShown keeps the old value: a passing
    // notice would otherwise leave the next offer letting presses through.
    if (auto* image = layer->get<engine::UiImage>()) image->raycastTarget = catchesPresses;
    layer->setActive(on);
}

// For notices over a running clock: the picture blurs, but the layer catches no presses. At the
// end it lifts the pause unless the pause panel or the tutorial is up.
engine::Routine GameOver::blurImageEnableDisable(float timeOut) {
    setShown(blurImage, true);
    showInteractionLayer(true, false);
    co_await engine::wait_seconds(timeOut);
    setShown(blurImage, false);
    setShown(interactionUI, false);
    endPauseUnlessHeld();
}

engine::Routine GameOver::blurImageEnableDisableExtraTime(float timeOut, float extraTime) {
    setShown(blurImage, true);
    showInteractionLayer(true);  // the clock waits for the extra time: so does the board
    co_await engine::wait_seconds(timeOut);
    setShown(blurImage, false);
    setShown(interactionUI, false);
    // Added before the pause ends and the clock restarts: resuming first would let countdownStep
    // find the time still below zero and decide again.
    GlobalValues::Countdown += extraTime;
    if (PlayRecord* p = PlayReport::current()) p->extraSeconds += int(extraTime);
    endPauseUnlessHeld();
    isCountdownActive = true;
}

engine::Routine GameOver::gameOverOnAddFailedToLoad() {
    co_await engine::wait_seconds(2);
    gameOverFunction();
}

// With a target of 500, a score of 549 gives 1 star, 550 gives 2 and 600 gives 3. A score below
// target would also give 1, so the caller checks for a win first.
int GameOver::starsFor(int score, int target) {
    if (score < target + 50) return 1;
    if (score < target + 100) return 2;
    return 3;
}

// Reached from the clock, from a declined or lapsed offer and from a failed video. A score equal
// to the target wins.
void GameOver::gameOverFunction() {
    const int score = GlobalValues::Score, target = GlobalValues::TargetScore;
    if (score < target) {
        isGameWon = false;
        ++PlayerInfo::gameOverCounter;
        GlobalValues::isPause = true;
        setShown(GameOverUI, true);
        startRoutine(showAdvertInterStitial(1.5f));
        Log::line("game is over bro");
        if (!ms && TraverseScreenScript::isMusic) {
            // Plays a spawned copy that is destroyed after 2.7 seconds; ms keeps a repeated call
            // from spawning another.
            if (engine::SceneObject* t = sound.get()) object().engine().destroy(&object().engine().spawn(*t), 2.7f);
            ms = true;
        }
    } else {
        isGameWon = true;
        ++PlayerInfo::gameOverCounter;
        setShown(WinUI, true);
        Log::line("game is over completed bro");
        GlobalValues::Stars = starsFor(score, target);
        // Each star adds a second before the advert: three stars wait 4.5 seconds, a loss 1.5.
        startRoutine(showAdvertInterStitial(float(GlobalValues::Stars) + 1.5f));
    }
    // Read before the flag is set. A repeated call rewrites the record's fields, but the play is
    // added to the statistics once.
    const bool firstEnd = !gameover;
    gameover = true;
    if (PlayRecord* p = PlayReport::current()) {
        p->score = score;
        p->target = target;
        // Stars is written only on a win and may hold an earlier level's value, so a loss records
        // 0.
        p->stars = isGameWon ? GlobalValues::Stars : 0;
        p->outcome = isGameWon ? "won" : "lost";
        // The level's clock time spent, pauses left out.
        p->seconds = std::max(0.0, double(GlobalValues::LimitTime) + p->extraSeconds - std::max(0.f, GlobalValues::Countdown));
        if (firstEnd) PlayerStats::addPlay(*p);
    }
}

engine::Routine GameOver::showAdvertInterStitial(float waitTime) {
    // Saved ahead of the wait, so the new gameOverCounter is kept even if the scene goes before
    // the advert.
    PlayerInfo::SaveValues();
    co_await engine::wait_seconds(waitTime);
    if (gm) gm->watchSkipableVideoAd();
    enableUIButtons();
}

void GameOver::enableUIButtons() {
    GameManager* m = gm.get();
    // One second of delay if either kind of advert is ready, none otherwise or without a manager.
    const float delay = m && (m->isInterstitialAdvertReady() || m->isVideoAdvertReady()) ? 1.f : 0.f;
    startRoutine(buttonRoutine(delay));
}

engine::Routine GameOver::buttonRoutine(float delay) {
    co_await engine::wait_seconds(delay);
    // The counter rises on losses as well as wins, so two losses and then a win bring up the
    // prompt.
    if (isGameWon && PlayerInfo::showLikeWindowAgain == 1 && PlayerInfo::gameOverCounter >= 3) {
        setShown(windowRateMeScreen, true);
        setShown(likeGame, true);
        setShown(rateGame, false);
    }
    for (auto& b : buttonsUI) setShown(b, true);
}

void GameOver::disableUIButtons() {
    for (auto& b : buttonsUI) setShown(b, false);
}

void GameOver::playAudio() {
    if (TraverseScreenScript::isMusic && buttonAudioSource) buttonAudioSource->playOneShot();
}

void GameOver::likeGameYes() {
    playAudio();
    setShown(likeGame, false);
    setShown(rateGame, true);
}

void GameOver::likeGameNo() {
    playAudio();
    // The prompt stays allowed but the count starts over: three more levels must end, and it then
    // waits for a win.
    PlayerInfo::showLikeWindowAgain = 1;
    PlayerInfo::gameOverCounter = 0;
    setShown(windowRateMeScreen, false);
    setShown(likeGame, true);
    setShown(rateGame, false);
    PlayerInfo::SaveValues();
}

void GameOver::rateGameFun() {
    playAudio();
    engine::Device::openUrl(ProductInfo::RateMeUrl);
    // With 0 here the test in buttonRoutine fails, so the prompt no longer comes up after wins.
    PlayerInfo::showLikeWindowAgain = 0;
    setShown(windowRateMeScreen, false);
    PlayerInfo::SaveValues();
}
