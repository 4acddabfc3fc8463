#pragma once
// The autoplayer's moves outside the board: it answers the consent question, waits out the loading
// scenes, and in the menu opens the level list and picks the highest open level, as a player would,
// by pressing what is on screen through the scripted pointer. Once `levelsToPlay` plays are on
// record and the menu is back, the run ends.
#include <string_view>

#include "platform/ui/UiButton.h"
#include "platform/core/ProcessState.h"

namespace engine {
class Engine;
class UiButton;
}  // namespace engine
class Autoplayer;

class MenuAutoplay {
public:
    static inline int levelsToPlay = 2;

    static void install(Autoplayer& player);

    // A shown, pressable button of that object name that the UI puts on screen as it stands (laid out
    // afresh once a frame, so a window and a headless run see the same), or null.
    static engine::UiButton* shownButton(engine::Engine& e, std::string_view name);
    // The same among the descendants of a shown `root`.
    static engine::UiButton* shownButtonIn(engine::SceneObject& root, std::string_view name);
    // The open level button with the highest number in its label, or null.
    static engine::UiButton* highestOpenLevel(engine::Engine& e);

private:
    // Every static field above, put back as a new start of the program has it (ProcessState).
    static inline const engine::ProcessState::Kept kept_{PLUMTANGLE_KEPT(MenuAutoplay::levelsToPlay)};
};
