/*
 * Plays a click sound, waits for the length of its clip, then loads the named scene. With sound
 * off or no source the wait is zero seconds.
 */
#include "shell/ClickThenLoad.h"

#include "platform/AudioSource.h"
#include "platform/Engine.h"
#include "shell/TraverseScreenScript.h"

engine::Routine PlayAudioClipAndLoadLevel(engine::AudioSource* click, std::string levelName) {
    engine::Ref<engine::AudioSource> source(click);
    float wait = 0;
    if (TraverseScreenScript::isMusic && source) {
        source->play();
        wait = source->clipLength();
    }
    co_await engine::wait_seconds(wait);
    // Looked up only after the wait, since no engine may be current by then.
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(levelName);
}
