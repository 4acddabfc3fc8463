/*
 * Fills the panel shown after a lost level and answers its buttons. The board's touch controller
 * is off from the panel's start until it is disabled, so presses don't reach the tiles beneath.
 * Restart and menu play the click and load a scene through a shared routine, while share hands a
 * text to the platform.
 */
#include "flow/GameOverUI.h"

#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "services/GameManager.h"
#include "session/ShareRequest.h"
#include "session/ClickThenLoad.h"
#include "session/ProductInfo.h"
#include "session/TraverseScreenScript.h"
#include "platform/core/SceneObject.h"

std::string GameOverUI::shareText() {
    return "Brindlewick Classic is a mood changing game it will make you happy even when you're angry and stressed. So "
           "what are you waiting for? download, play, share it with your friends & enjoy!\n Free Download\n " +
           ProductInfo::RateMeUrl;
}

void GameOverUI::references(engine::RefVisitor& v) {
    v(camComponent, buttonClickAudio, scoreText, targetText);
}

void GameOverUI::showLines() {
    if (scoreText) scoreText->text = "Score: " + std::to_string(GlobalValues::Score);
    if (targetText) targetText->text = "Target: " + std::to_string(GlobalValues::TargetScore);
}

void GameOverUI::onStart() {
    gm = GameManager::of(object().engine());
    if (camComponent) camComponent->setEnabled(false);
    // IdleHint reads this flag and shows no hint while it is set.
    GlobalValues::isGameoverUI = true;
    // Taken from the panel's own object, replacing a source set earlier; without one the buttons
    // are silent.
    buttonClickAudio = object().get<engine::AudioSource>();
    if (scoreText) scoreText->text = "Score: " + std::to_string(GlobalValues::Score);
    if (targetText) targetText->text = "Target: " + std::to_string(GlobalValues::TargetScore);
}

void GameOverUI::onDisable() {
    // Undoes the switch-off in onStart, so the controller works again once the panel goes.
    if (camComponent) camComponent->setEnabled(true);
}

void GameOverUI::restartGameButton() { startRoutine(PlayAudioClipAndLoadLevel("Play")); }
void GameOverUI::mainMenuButton() { startRoutine(PlayAudioClipAndLoadLevel("welcome")); }

void GameOverUI::shareGameButton() {
    PlayAudioClip();
    ShareRequest().SetTitle(ProductInfo::gameName).SetSubject(kShareSubject).SetText(shareText()).Share();
}

void GameOverUI::PlayAudioClip() {
    if (TraverseScreenScript::isMusic && buttonClickAudio) buttonClickAudio->playOneShot();
}

engine::Routine GameOverUI::PlayAudioClipAndLoadLevel(std::string levelName) {
    // The leading :: picks the free function; the bare name would find this member instead.
    return ::PlayAudioClipAndLoadLevel(buttonClickAudio.get(), std::move(levelName));
}
