#pragma once
#include <string>
#include <vector>

#include "platform/core/ObjectRef.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/core/Behaviour.h"

// A paged tutorial panel: one picture and one text per page. Play pauses while it is shown.
class IngameTutorial : public engine::Cloneable<IngameTutorial, engine::Behaviour> {
public:
    std::vector<std::string> tutorialImages;
    std::vector<std::string> tutorialTextStrings;
    engine::Ref<engine::UiText> tutorialText;
    engine::Ref<engine::UiImage> tutorialImage;
    engine::Ref<engine::UiButton> nextButton, prevButton, playButton;

    void bindMethods() override;
    void onStart() override;
    // Sets the page buttons' looks for the page shown; turning a page asks for it.
    void onFrame() override;
    void onEnable() override;
    void onDisable() override;

    void nextButtonFun();
    void prevButtonFun();
    void playButtonFun();

    int page() const { return buttonId; }
    void references(engine::RefVisitor& v) override;

private:
    void showPage();
    void showButtons();
    // Calls f(button, on) for each page button and whether the page shown wants it usable.
    template <class F>
    void eachButton(F&& f) const;
    int buttonId = 0;
};
