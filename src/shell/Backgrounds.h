#pragma once
#include <string>
#include <vector>

#include "platform/core/ObjectRef.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/core/Behaviour.h"

// Picks one of the first four background pictures when its scene starts.
class Backgrounds : public engine::Cloneable<Backgrounds, engine::Behaviour> {
public:
    std::vector<std::string> backgroundSprites;

    void onStart() override;
    void references(engine::RefVisitor& v) override { v(thisBackground); }
    int chosen() const { return id; }

private:
    engine::Ref<engine::SpriteDisplay> thisBackground;
    int id = 0;
};
