#pragma once
// Brings a panel in each time it is shown: the whole layer fades up from clear and its card grows
// from a little smaller, both eased, in about a fifth of a second of real time. Only the picture
// moves: the panel takes presses from its first frame and no rule waits for it. A panel that comes
// up with its scene comes with it, whole. Hidden, it goes the same way back: its last picture
// fades out and its card shrinks (engine::Afterimages), while the panel itself is gone at once.
// With reduced motion on, the card neither grows nor shrinks: the layer only fades.
#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/core/ObjectRef.h"

class PanelMotion : public engine::Cloneable<PanelMotion, engine::Behaviour> {
public:
    float seconds = 0.2f;
    float fromScale = 0.9f;
    engine::ObjectRef card;  // what grows; the layer the behaviour sits on is what fades

    void bindMethods() override;
    void onEnable() override;
    // Asks for the next frame until the panel stands.
    void onFrame() override;
    void onDisable() override;
    void references(engine::RefVisitor& v) override { v(card); }

    // How far the motion has come, 0 to 1 (1 once the panel stands).
    float progress() const { return seconds > 0 ? (t_ < seconds ? t_ / seconds : 1.f) : 1.f; }

private:
    void apply();
    void leaveAsGhost();

    float t_ = 1e9f;
    bool still_ = false;  // reduced motion: fade only
    uint64_t builtFrame_ = 0;
};
