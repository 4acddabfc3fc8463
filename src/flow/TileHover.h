#pragma once
// With a mouse, the tile under the pointer is drawn a little lighter while the board would take a
// press on it, so the player sees where a drag would start. Touch screens have no such state.
#include "platform/core/ObjectRef.h"
#include "platform/core/Behaviour.h"

class touchSceen;

class TileHover : public engine::Cloneable<TileHover, engine::Behaviour> {
public:
    float brighten = 0.18f;  // share of the tile's own colours added while hovered

    // The pointer's moves are input; a tile falling under a resting pointer comes with frames of
    // its own. It asks for no wake-up.
    void onFrame() override;
    void references(engine::RefVisitor& v) override;
    void onDisable() override;

    // The tile drawn lighter now, or none.
    engine::ObjectRef hovered() const { return hovered_; }

private:
    engine::ObjectRef tileUnderPointer();
    void set(engine::ObjectRef tile);

    engine::Ref<touchSceen> touch_;
    engine::ObjectRef hovered_;
};
