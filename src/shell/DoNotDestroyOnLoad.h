#pragma once
#include "platform/core/scene.h"

// Makes its object survive scene loads.
class DoNotDestroyOnLoad : public engine::Cloneable<DoNotDestroyOnLoad, engine::Behaviour> {
public:
    void onCreate() override { object().engine().keepAcrossLoads(object()); }
};
