#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"

// The loading scene's behaviour: waits, fades the screen out through "ScaleScreen" and loads the menu.
class loadingwait : public engine::Cloneable<loadingwait, engine::Behaviour> {
public:
    void onStart() override;
    engine::Routine LoadLevelByFade();
};

// Whether this run has been through a loading screen already: the loading scene, or the menu's own
// bar when the run started at the menu. What they load stays loaded for the run, so the menu comes
// up at once after them and on every return to it.
struct FrontEndLoaded {
    bool done = false;
    static FrontEndLoaded& of(engine::Engine& e) { return e.state<FrontEndLoaded>(); }
};
