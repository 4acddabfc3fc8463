#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ProcessState.h"

// The music player: one object, named "SoundEff", for the whole run. It holds the game-wide sound
// switch and loads and saves the preferences at its edges. A scene that brings its own copy while
// a live player exists discards the copy.
class TraverseScreenScript : public engine::Cloneable<TraverseScreenScript, engine::Behaviour> {
public:
    // The live player. A test that builds scenes with a music player clears it in its tear-down,
    // since the engine's own tear-down runs no hooks.
    static inline engine::Ref<TraverseScreenScript> traverScreen;
    static inline bool isMusic = true;
    engine::Ref<engine::AudioSource> audioSrc;
    std::vector<std::string> musicClips;  // 0: menu music, 1: play music

    void onCreate() override;
    void references(engine::RefVisitor& v) override { v(audioSrc); }
    void onDestroy() override;

    // Starts music clip `index` from its beginning on the live player (the menu and the play scene).
    static void playMusic(size_t index);

private:
    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(TraverseScreenScript::traverScreen),
        PLUMTANGLE_KEPT(TraverseScreenScript::isMusic)};
};
