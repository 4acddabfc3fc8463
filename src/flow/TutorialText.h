#pragma once
#include <array>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

// A tutorial panel with the five fixed texts. Play pauses while it is shown.
class TutorialText : public engine::Cloneable<TutorialText, engine::Behaviour> {
public:
    std::array<engine::Ref<engine::UiText>, 5> tutorialText;

    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void references(engine::RefVisitor& v) override;

    // Both tutorial panels: raise or drop the level flow's input-blocking layer and the pause flag.
    // Hiding one while the other is still shown (the rules over the paged tutorial) keeps play paused.
    static void pausePlay(bool shown, const engine::Behaviour& panel);

private:
    void fill();
};
