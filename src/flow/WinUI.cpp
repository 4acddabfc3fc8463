/*
 * Runs the win panel from the final score to the next level. The start step stops board input,
 * raises the best score, begins the star sequence and saves; the buttons then click and load a
 * level, or share. The member i is the count of stars handled so far, shared by showStars and
 * starRoutine.
 */
#include "flow/WinUI.h"

#include "levels/FileUtils.h"
#include "levels/PlayerInfo.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "services/GameManager.h"
#include "session/ShareRequest.h"
#include "session/ClickThenLoad.h"
#include "session/ProductInfo.h"
#include "session/TraverseScreenScript.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Engine.h"

std::string WinUI::shareText() {
    return "Brindlewick Match 3 is a mood changing game it will make you happy even when you're angry and stressed. So "
           "what are you waiting for? download, play, share it with your friends & enjoy!\n Free Download\n " +
           ProductInfo::RateMeUrl;
}

void WinUI::references(engine::RefVisitor& v) {
    v(sound, stars, emptyStars, buttonClickAudio, scoreText, targetText, camComponent, inGameAudio);
}

void WinUI::showLines() {
    if (scoreText) scoreText->text = "SCORE: " + std::to_string(GlobalValues::Score);
    if (targetText) targetText->text = "TARGET: " + std::to_string(GlobalValues::TargetScore);
}

void WinUI::onStart() {
    gm = GameManager::of(object().engine());
    i = 0;
    if (camComponent) camComponent->setEnabled(false);
    for (auto& s : stars)
        if (s) s->setActive(false);
    GlobalValues::isWinUI = true;
    buttonClickAudio = object().get<engine::AudioSource>();
    if (scoreText) scoreText->text = "SCORE: " + std::to_string(GlobalValues::Score);
    // Raised before the Save below, which writes BestScore and would otherwise store the old
    // value.
    if (GlobalValues::BestScore < GlobalValues::Score) GlobalValues::BestScore = GlobalValues::Score;
    if (targetText) targetText->text = "TARGET: " + std::to_string(GlobalValues::TargetScore);
    showStars(GlobalValues::Stars);
    // Spawns a copy of the sound object and has it destroyed 2.7 seconds later, so the original
    // stays as a template.
    if (TraverseScreenScript::isMusic)
        if (engine::SceneObject* t = sound.get()) object().engine().destroy(&object().engine().spawn(*t), 2.7f);
    Save(GlobalValues::level);
}

void WinUI::onDisable() {
    if (camComponent) camComponent->setEnabled(true);
}

void WinUI::showStars(int32_t star) {
    // With no stars earned, no routine starts.
    if (i < star) startRoutine(starRoutine());
}

engine::Routine WinUI::starRoutine() {
    co_await engine::wait_seconds(0.8f);
    // A scene may give fewer star images than it rates: the missing ones are skipped.
    if (i >= 0 && size_t(i) < stars.size() && stars[size_t(i)]) stars[size_t(i)]->setActive(true);
    // Counts up even when an image is missing; otherwise the routine would start itself again
    // without end. With three stars the steps come at about 0.8, 1.6 and 2.4 seconds.
    ++i;
    if (TraverseScreenScript::isMusic && inGameAudio) inGameAudio->playOneShot();
    if (i < GlobalValues::Stars) startRoutine(starRoutine());
}

void WinUI::Save(int32_t lv) { FileUtils::SaveProgress(GlobalValues::Maps, lv, GlobalValues::Stars, GlobalValues::BestScore); }

void WinUI::restartGameButton() { startRoutine(PlayAudioClipAndLoadLevel("Play")); }

void WinUI::nextLevelGameButton() {
    // Saves before the level number moves on, since the result belongs to the level just won. Past
    // the last level the number goes back to 1.
    Save(GlobalValues::level);
    ++GlobalValues::level;
    if (GlobalValues::level > PlayerInfo::totalLevels) GlobalValues::level = 1;
    startRoutine(PlayAudioClipAndLoadLevel("Play"));
}

void WinUI::mainMenuButton() { startRoutine(PlayAudioClipAndLoadLevel("welcome")); }

void WinUI::shareGameButton() {
    // No level load follows, so nothing waits for the click to end.
    PlayAudioClip();
    ShareRequest().SetTitle(ProductInfo::gameName).SetSubject(kShareSubject).SetText(shareText()).Share();
}

void WinUI::PlayAudioClip() {
    if (TraverseScreenScript::isMusic && buttonClickAudio) buttonClickAudio->playOneShot();
}

engine::Routine WinUI::PlayAudioClipAndLoadLevel(std::string levelName) {
    return ::PlayAudioClipAndLoadLevel(buttonClickAudio.get(), std::move(levelName));
}
