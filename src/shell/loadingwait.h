#pragma once
#include "platform/core/Behaviour.h"

// The loading scene's behaviour: waits, fades the screen out through "ScaleScreen" and loads the menu.
class loadingwait : public engine::Cloneable<loadingwait, engine::Behaviour> {
public:
    void onStart() override;
    engine::Routine LoadLevelByFade();
};
