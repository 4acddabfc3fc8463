/*
 * Answers the pause panel's buttons: a click sounds, then the panel gives way to the board or to a
 * level load. Resuming hides the panel before it clears the pause flag, and hiding it runs
 * onDisable, which gives the touch controller back.
 */
#include "flow/PauseScrips.h"

#include "platform/device/Device.h"
#include "platform/core/SceneObject.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "session/ClickThenLoad.h"
#include "session/ProductInfo.h"
#include "session/TraverseScreenScript.h"

void PauseScrips::onStart() {
    buttonClickAudio = object().get<engine::AudioSource>();
    if (camComponent) camComponent->setEnabled(false);
}

void PauseScrips::onDisable() {
    if (camComponent) camComponent->setEnabled(true);
}

float PauseScrips::click() { return playClick(buttonClickAudio.get()); }

void PauseScrips::resumeGameButton() { startRoutine(PlayAudioClipAndResume()); }

engine::Routine PauseScrips::PlayAudioClipAndResume() {
    // The click's source sits on this panel's own object, so the panel stays active until the
    // sound has run its length.
    co_await engine::wait_seconds(click());
    object().setActive(false);
    GlobalValues::isPause = false;
}

void PauseScrips::restartGameButton() { startRoutine(PlayAudioClipAndLoadLevel("play")); }
void PauseScrips::mainMenuButton() { startRoutine(PlayAudioClipAndLoadLevel("welcome")); }

engine::Routine PauseScrips::PlayAudioClipAndLoadLevel(std::string levelName) {
    return ::PlayAudioClipAndLoadLevel(buttonClickAudio.get(), std::move(levelName));
}

void PauseScrips::moreGamesButton() { engine::Device::openUrl(ProductInfo::MoreGamesUrl); }

void PauseScrips::PlayAudioClip() { click(); }
