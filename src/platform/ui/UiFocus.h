#pragma once
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/RectF.h"
#include "platform/device/NavStepper.h"

namespace engine {

class UiButton;

// Keyboard and gamepad focus over the buttons a pointer could press now: those on the top layer, not
// under a panel or an input-blocking image. The directions move the focus to the nearest such button
// that way; the action presses and releases it through the pointer, as a tap would; a button in a
// scroll area is scrolled into view. The focus shows as a ring only while keys or a pad lead
// (Input::navActive) and moves nothing else: the back key keeps its own meaning.
//
// A screen with a cursor of its own (the board) says when it leads the keys (`setOtherCursor`); the
// focus then neither moves nor shows. The UI system runs the focus before it reads the pointer, so a
// press made here reaches the buttons in the same frame, whichever of the two was added first.
class UiFocus : public EngineSystem {
public:
    // The engine's focus, added on first use; add it before the first scene (GameStart) so that its
    // presses reach the UI in the frame they are made.
    static UiFocus& of(Engine& e);
    explicit UiFocus(Engine& e) : engine_(&e) {}

    // Asked each frame: true while another cursor leads the keys.
    void setOtherCursor(std::function<bool()> leads) { otherLeads_ = std::move(leads); }
    // The frame's focus work, once per frame: from the UI system's poll, or this one's.
    void update();
    UiButton* focused() const;
    // Where the ring is drawn (output pixels), empty when none shows.
    RectF ring() const;

    void poll() override;
    void onGui() override;

    // The buttons the focus can go to now.
    std::vector<UiButton*> candidates() const;

private:
    void moveFocus(NavStepper::Step step);
    void scrollIntoView(UiButton& b);

    Engine* engine_;
    ObjectRef focus_;
    NavStepper stepper_;
    std::function<bool()> otherLeads_;
    uint64_t lastFrame_ = ~uint64_t(0);
    bool shown_ = false, pressing_ = false;
};

}  // namespace engine
