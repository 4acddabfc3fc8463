#pragma once
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"

// Shrinks or grows one object to suit the screen's aspect ratio (1.6 height to width leaves it be).
class Screenresuluton : public engine::Cloneable<Screenresuluton, engine::Behaviour> {
public:
    engine::ObjectRef cube;

    void onStart() override;
    void references(engine::RefVisitor& v) override { v(cube); }
};
