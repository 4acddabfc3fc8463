#pragma once
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"

class SpinWheel;

// The badge on the menu's wheel button: shown only while a spin is ready, from the first frame the
// menu is shown. It lives on the button, since the wheel's own screen sleeps until it is opened.
class SpinWheelBadge : public engine::Cloneable<SpinWheelBadge, engine::Behaviour> {
public:
    engine::ObjectRef badge;
    engine::Ref<SpinWheel> wheel;  // its waiting period

    void onEnable() override { update(); }
    void onFrame() override { update(); }
    void references(engine::RefVisitor& v) override;

private:
    void update();
};
