/*
 * Times the loading scene: a wait of 3.6 seconds, a fade if there is one, then the welcome scene.
 */
#include "shell/loadingwait.h"

#include "shell/Fading.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Engine.h"

void loadingwait::onStart() { startRoutine(LoadLevelByFade()); }

engine::Routine loadingwait::LoadLevelByFade() {
    co_await engine::wait_seconds(3.6f);
    float fadeTime = 0;
    if (engine::SceneObject* s = object().engine().find("ScaleScreen"))
        if (auto* f = s->get<Fading>()) fadeTime = f->BeginFade(1);
    co_await engine::wait_seconds(fadeTime);
    // Set before the scene loads, so that WelcomeUI's onStart finds it and skips its bar.
    FrontEndLoaded::of(object().engine()).done = true;
    object().engine().loadScene("welcome");
}
