/*
 * Keeps one music player alive across scenes through the static reference traverScreen, carries
 * the sound switch between PlayerInfo and isMusic, and starts clips on that player.
 */
#include "session/TraverseScreenScript.h"

#include "levels/PlayerInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

void TraverseScreenScript::onCreate() {
    if (!traverScreen) {
        // Must run before soundOnn is read below.
        PlayerInfo::Init();
        audioSrc = object().get<engine::AudioSource>();
        if (PlayerInfo::soundOnn) {
            isMusic = true;
            if (auto* a = audioSrc.get()) a->setMute(false);
        } else {
            isMusic = false;
        }
        object().engine().keepAcrossLoads(object());
        traverScreen = this;
    } else if (traverScreen.get() != this) {
        object().engine().destroy(&object());
    }
}

void TraverseScreenScript::onDestroy() {
    PlayerInfo::soundOnn = isMusic;
    PlayerInfo::SaveValues();
    // The check keeps a discarded duplicate from clearing the live player's reference.
    if (traverScreen.get() == this) traverScreen = {};
}

void TraverseScreenScript::playMusic(size_t index) {
    TraverseScreenScript* t = traverScreen.get();
    if (!t || index >= t->musicClips.size()) return;
    if (auto* a = t->audioSrc.get()) {
        a->clip = t->musicClips[index];
        a->loop = true;
        a->play();
    }
}
