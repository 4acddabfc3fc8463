/*
 * Plays the button click, then loads the named scene once the click's length has passed.
 */
#include "session/ClickThenLoad.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "session/TraverseScreenScript.h"

float playClick(engine::AudioSource* click) {
    if (!TraverseScreenScript::isMusic || !click) return 0;
    click->playOneShot();
    return click->clipLength();
}

// `levelName` is taken by value so that it outlives the wait.
engine::Routine PlayAudioClipAndLoadLevel(engine::AudioSource* click, std::string levelName) {
    co_await engine::wait_seconds(playClick(click));
    engine::Engine::active().loadScene(levelName);
}
